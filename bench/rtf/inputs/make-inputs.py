#!/usr/bin/env python3
"""Writes the read benchmarks' independent input: LibreOffice's RTF of each .fodt here.

Each source holds one section between "<!-- repeat -->" and "<!-- end repeat -->", with
"@N@" where the section's number goes; it is repeated until LibreOffice's RTF of it is
about each size asked for. The outputs are <source>-<size>mb.rtf in OUT_FOLDER; one that
is newer than its source and this script is kept.

    make-inputs.py OUT_FOLDER [--sizes 2,12]
"""
import argparse
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

HERE = pathlib.Path(__file__).resolve().parent
REPEAT = re.compile(r"<!-- repeat -->\n(.*?)<!-- end repeat -->\n", re.S)


def expanded(source, sections):
    text = source.read_text(encoding="utf-8")
    match = REPEAT.search(text)
    if not match:
        sys.exit(f"{source.name}: no repeated section")
    body = "".join(match.group(1).replace("@N@", str(n)) for n in range(1, sections + 1))
    return text[: match.start()] + body + text[match.end():]


def convert(soffice, profile, fodt, folder):
    """LibreOffice's RTF of `fodt`, written into `folder`; its path."""
    subprocess.run([soffice, f"-env:UserInstallation={profile.as_uri()}", "--headless",
                    "--convert-to", "rtf:Rich Text Format", "--outdir", str(folder), str(fodt)],
                   check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    written = folder / (fodt.stem + ".rtf")
    if not written.is_file():
        sys.exit(f"LibreOffice wrote no RTF for {fodt.name}")
    return written


def main():
    arguments = argparse.ArgumentParser()
    arguments.add_argument("out")
    arguments.add_argument("--sizes", default="2,12", help="megabytes of RTF, comma-separated")
    options = arguments.parse_args()
    soffice = shutil.which("soffice")
    if not soffice:
        sys.exit("soffice is not installed")
    out = pathlib.Path(options.out)
    out.mkdir(parents=True, exist_ok=True)
    sizes = [float(size) for size in options.sizes.split(",")]
    script_time = pathlib.Path(__file__).stat().st_mtime
    with tempfile.TemporaryDirectory() as scratch:
        scratch = pathlib.Path(scratch)
        profile = scratch / "profile"
        for source in sorted(HERE.glob("*.fodt")):
            wanted = [(size, out / f"{source.stem}-{size:g}mb.rtf") for size in sizes]
            newest = max(source.stat().st_mtime, script_time)
            wanted = [(size, path) for size, path in wanted
                      if not path.is_file() or path.stat().st_mtime < newest]
            if not wanted:
                continue
            # A few sections first, to learn how many bytes of RTF one section makes.
            sample = scratch / f"{source.stem}.fodt"
            sample.write_text(expanded(source, 8), encoding="utf-8")
            per_section = convert(soffice, profile, sample, scratch).stat().st_size / 8
            for size, path in wanted:
                sections = max(1, round(size * 1e6 / per_section))
                sample.write_text(expanded(source, sections), encoding="utf-8")
                convert(soffice, profile, sample, scratch).replace(path)
                print(f"{path.name}: {sections} sections, {path.stat().st_size / 1e6:.1f} MB")


if __name__ == "__main__":
    main()
