#include "platform/DriveList.h"

#include "platform/core/Volumes.h"

namespace quillstow::platform {

DriveList::DriveList(const Volumes& volumes, QWidget* parent)
    : QComboBox(parent)
    , m_volumes(volumes)
{
    setObjectName(QStringLiteral("Drive1"));
    for (const Volume& volume : volumes.list())
        addItem(Volumes::entryText(volume), QVariant(volume.letter));
    connect(this, &QComboBox::activated, this, [this] { Q_EMIT Change(); });
}

std::optional<QString> DriveList::Drive() const
{
    if (currentIndex() < 0)
        return std::nullopt;
    const std::optional<Volume> volume = m_volumes.find(currentData().toChar());
    if (!volume || !m_volumes.isReady(*volume))
        return std::nullopt;
    return currentText();
}

bool DriveList::setDrive(const QString& text)
{
    const std::optional<Volume> volume = m_volumes.driveOf(text);
    if (!volume)
        return false;
    const int index = findData(QVariant(volume->letter));
    if (index < 0)
        return false;
    setCurrentIndex(index);
    return true;
}

} // namespace quillstow::platform
