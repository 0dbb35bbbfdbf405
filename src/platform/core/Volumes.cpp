#include "platform/core/Volumes.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>

#include <algorithm>

namespace quillstow::platform {
namespace {

// File systems that hold no user files: kernel interfaces, memory-backed scratch space,
// container layers and package images.
const QSet<QString>& pseudoFileSystems()
{
    static const QSet<QString> types = {
        QStringLiteral("autofs"),     QStringLiteral("binfmt_misc"), QStringLiteral("bpf"),
        QStringLiteral("cgroup"),     QStringLiteral("cgroup2"),     QStringLiteral("configfs"),
        QStringLiteral("debugfs"),    QStringLiteral("devpts"),      QStringLiteral("devtmpfs"),
        QStringLiteral("efivarfs"),   QStringLiteral("fusectl"),     QStringLiteral("hugetlbfs"),
        QStringLiteral("mqueue"),     QStringLiteral("nsfs"),        QStringLiteral("overlay"),
        QStringLiteral("proc"),       QStringLiteral("pstore"),      QStringLiteral("ramfs"),
        QStringLiteral("rpc_pipefs"), QStringLiteral("securityfs"),  QStringLiteral("selinuxfs"),
        QStringLiteral("squashfs"),   QStringLiteral("sysfs"),       QStringLiteral("tmpfs"),
        QStringLiteral("tracefs"),    QStringLiteral("fuse.gvfsd-fuse"), QStringLiteral("fuse.portal"),
    };
    return types;
}

bool isNetworkFileSystem(const QString& type)
{
    return type.startsWith(u"nfs") || type == u"cifs" || type == u"smb3" || type == u"smbfs"
        || type.startsWith(u"fuse.sshfs");
}

bool isRealVolume(const MountedVolume& mount)
{
    if (!mount.ready || pseudoFileSystems().contains(mount.fileSystemType))
        return false;
    return mount.device.startsWith(u"/dev/") || isNetworkFileSystem(mount.fileSystemType);
}

// "d:", "d:\x\y", "D:/x": one letter, a colon, then a path on that drive.
const QRegularExpression& driveFormPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z]):(.*)$"),
                                            QRegularExpression::DotMatchesEverythingOption);
    return pattern;
}

bool holds(const QString& root, const QString& path)
{
    if (root == u"/")
        return path.startsWith(u'/');
    return path == root || path.startsWith(root + u'/');
}

} // namespace

Volumes::Volumes(QList<Volume> volumes, ReadyCheck ready)
    : m_volumes(std::move(volumes))
    , m_ready(std::move(ready))
{
}

QList<Volume> Volumes::fromMounts(const QList<MountedVolume>& mounts)
{
    QList<Volume> volumes{{u'c', QStringLiteral("/")}};
    QStringList others;
    for (const MountedVolume& mount : mounts) {
        const QString root = QDir::cleanPath(mount.rootPath);
        if (root != u"/" && isRealVolume(mount) && !others.contains(root))
            others.append(root);
    }
    std::sort(others.begin(), others.end());
    char16_t letter = u'd';
    for (const QString& root : std::as_const(others)) {
        if (letter > u'z')
            break;
        volumes.append({QChar(letter++), root});
    }
    return volumes;
}

const Volumes& Volumes::system()
{
    static const Volumes table = [] {
        const QList<QStorageInfo> mounted = QStorageInfo::mountedVolumes();
#ifdef Q_OS_WIN
        QList<Volume> drives;
        for (const QStorageInfo& info : mounted) {
            const QString root = info.rootPath();
            if (info.isValid() && root.size() >= 2 && root.at(1) == u':')
                drives.append({root.at(0).toLower(), root});
        }
        std::sort(drives.begin(), drives.end(),
                  [](const Volume& a, const Volume& b) { return a.letter < b.letter; });
#else
        QList<MountedVolume> mounts;
        for (const QStorageInfo& info : mounted) {
            // Bind-mounted single files (container set-ups do this) are no volumes.
            if (!QFileInfo(info.rootPath()).isDir())
                continue;
            mounts.append({info.rootPath(), QString::fromLatin1(info.fileSystemType()),
                           QString::fromLatin1(info.device()), info.isValid() && info.isReady()});
        }
        QList<Volume> drives = fromMounts(mounts);
#endif
        return Volumes(std::move(drives), [](const Volume& volume) {
            const QStorageInfo info(volume.rootPath);
            return info.isValid() && info.isReady();
        });
    }();
    return table;
}

std::optional<Volume> Volumes::find(QChar letter) const
{
    const QChar wanted = letter.toLower();
    for (const Volume& volume : m_volumes) {
        if (volume.letter == wanted)
            return volume;
    }
    return std::nullopt;
}

bool Volumes::isReady(const Volume& volume) const
{
    return !m_ready || m_ready(volume);
}

QString Volumes::entryText(const Volume& volume)
{
    return volume.letter + QStringLiteral(": [") + QDir::toNativeSeparators(volume.rootPath)
        + u']';
}

std::optional<Volume> Volumes::driveOf(const QString& address) const
{
    const QRegularExpressionMatch drive = driveFormPattern().match(address);
    if (drive.hasMatch())
        return find(drive.captured(1).at(0));

    QString path;
    const QUrl url(address);
    if (QDir::isAbsolutePath(address))
        path = QDir::cleanPath(QDir::fromNativeSeparators(address));
    else if (url.isLocalFile())
        path = QDir::cleanPath(url.toLocalFile());
    if (path.isEmpty())
        return std::nullopt;

    std::optional<Volume> best;
    for (const Volume& volume : m_volumes) {
        if (holds(volume.rootPath, path)
            && (!best || volume.rootPath.size() > best->rootPath.size()))
            best = volume;
    }
    return best;
}

std::optional<QString> Volumes::resolveDriveForm(const QString& address) const
{
    const QRegularExpressionMatch drive = driveFormPattern().match(address);
    if (!drive.hasMatch())
        return std::nullopt;
    const std::optional<Volume> volume = find(drive.captured(1).at(0));
    if (!volume)
        return QString();
    // Drive-form paths use either separator, whatever the platform.
    QString rest = drive.captured(2).replace(u'\\', u'/');
    while (rest.startsWith(u'/'))
        rest.remove(0, 1);
    return QDir::cleanPath(volume->rootPath + u'/' + rest);
}

QUrl Volumes::toUrl(const QString& typed) const
{
    const QString address = typed.trimmed();
    if (const std::optional<QString> folder = resolveDriveForm(address)) {
        if (folder->isEmpty())
            return {};
        return QUrl::fromLocalFile(*folder);
    }
    if (QDir::isAbsolutePath(address))
        return QUrl::fromLocalFile(QDir::cleanPath(QDir::fromNativeSeparators(address)));
    return QUrl::fromUserInput(address);
}

} // namespace quillstow::platform
