#pragma once

#include <QChar>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>

class QStorageInfo;

namespace quillstow::platform {

// One volume of the machine under a drive letter.
struct Volume {
    QChar letter;     // lower case, 'c' to 'z'
    QString rootPath; // native folder, "/" or "/media/usb"

    friend bool operator==(const Volume&, const Volume&) = default;
};

// What the drive table needs to know of a mounted file system.
struct MountedVolume {
    QString rootPath;
    QString fileSystemType;
    QString device;
    bool ready = true;
};

// The machine's volumes as drive letters, the one mapping behind the drive list and the
// browser's drive-form addresses ("d:\x\y"). On Linux "c:" is the root file system; the
// other real volumes follow from "d:" in the order of their mount paths.
class Volumes final {
public:
    // Whether a volume can be read now; the real one asks the file system.
    using ReadyCheck = std::function<bool(const Volume&)>;

    explicit Volumes(QList<Volume> volumes, ReadyCheck ready = {});

    // The machine's table, read once on first use and kept for the run.
    static const Volumes& system();
    // The letters for a set of mounts: pseudo, virtual and unready ones are left out.
    static QList<Volume> fromMounts(const QList<MountedVolume>& mounts);

    const QList<Volume>& list() const { return m_volumes; }
    std::optional<Volume> find(QChar letter) const;
    bool isReady(const Volume& volume) const;

    // "c: [/]": the first two characters name the drive.
    static QString entryText(const Volume& volume);

    // The drive an address lies on: the letter of a drive-form address, or the volume
    // that holds a native path or file URL. None for web addresses and unknown letters.
    std::optional<Volume> driveOf(const QString& address) const;

    // The folder a drive-form address names ("d:\x\y" -> d:'s root + "/x/y"). None when
    // the text is not drive-form; an empty string when its letter is not on this machine.
    std::optional<QString> resolveDriveForm(const QString& address) const;

    // What a browser goes to for an address: drive-form paths and native absolute paths
    // become file URLs, anything else reads as QUrl::fromUserInput reads it. An invalid
    // URL when the address names nothing the browser can open.
    QUrl toUrl(const QString& address) const;

private:
    QList<Volume> m_volumes;
    ReadyCheck m_ready;
};

} // namespace quillstow::platform
