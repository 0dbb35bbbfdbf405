#pragma once

#include <QComboBox>

#include <optional>

namespace quillstow::platform {

class Volumes;

// The drive list: a drop-down of the machine's drives, one entry per volume, each reading
// like "c: [/]". Change is raised only when the user picks an entry, never when the
// program sets the drive.
class DriveList final : public QComboBox {
    Q_OBJECT
public:
    explicit DriveList(const Volumes& volumes, QWidget* parent = nullptr);

    // The chosen drive's text; none when no drive is chosen or the drive is not ready.
    std::optional<QString> Drive() const;
    // Chooses the drive that `text` names: a drive-form address, a native path or a file
    // URL. False, and nothing changes, when it names no drive of this machine.
    bool setDrive(const QString& text);

Q_SIGNALS:
    void Change();

private:
    const Volumes& m_volumes;
};

} // namespace quillstow::platform
