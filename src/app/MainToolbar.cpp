#include "app/MainToolbar.h"

#include "documents/DocumentCommands.h"
#include "documents/frmDocument.h"
#include "platform/PaletteIcon.h"
#include "platform/RichTextBox.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QToolBar>

namespace quillstow::app {
namespace {

using platform::Alignment;
using platform::Tristate;
using Caller = documents::DocumentCommands::Caller;

const QString kNew = QStringLiteral("New");
const QString kOpen = QStringLiteral("Open");
const QString kSave = QStringLiteral("Save");
const QString kPrint = QStringLiteral("Print");
const QString kCut = QStringLiteral("Cut");
const QString kCopy = QStringLiteral("Copy");
const QString kPaste = QStringLiteral("Paste");
const QString kBold = QStringLiteral("Bold");
const QString kItalic = QStringLiteral("Italic");
const QString kUnderline = QStringLiteral("Underline");
const QString kAlignLeft = QStringLiteral("Align Left");
const QString kCenter = QStringLiteral("Center");
const QString kAlignRight = QStringLiteral("Align Right");

QIcon toolbarIcon(const QString& themeName, const QString& artwork)
{
    // Desktop themes first; our own drawings where no theme resolves. Without a desktop
    // theme only "hicolor" is left, which holds application icons and never these, and
    // searching all of it for every button would only slow the start.
    const QIcon ownArtwork = platform::paletteIcon(u":/toolbar/" + artwork + u".svg");
    const QString theme = QIcon::themeName();
    if (theme.isEmpty() || theme == u"hicolor")
        return ownArtwork;
    return QIcon::fromTheme(themeName, ownArtwork);
}

Tristate readFormat(const platform::RichTextBox& box, const QString& key)
{
    if (key == kBold)
        return box.SelBold();
    if (key == kItalic)
        return box.SelItalic();
    return box.SelUnderline();
}

void writeFormat(platform::RichTextBox& box, const QString& key, Tristate value)
{
    if (key == kBold)
        box.setSelBold(value);
    else if (key == kItalic)
        box.setSelItalic(value);
    else
        box.setSelUnderline(value);
}

} // namespace

namespace {

// The format buttons have no menu item, so the keys word processors use reach them
// from the keyboard. The tool tip stays the key alone.
QKeySequence formatShortcut(const QString& key)
{
    if (key == kBold)
        return QKeySequence(Qt::CTRL | Qt::Key_B);
    if (key == kItalic)
        return QKeySequence(Qt::CTRL | Qt::Key_I);
    if (key == kUnderline)
        return QKeySequence(Qt::CTRL | Qt::Key_U);
    if (key == kAlignLeft)
        return QKeySequence(Qt::CTRL | Qt::Key_L);
    if (key == kCenter)
        return QKeySequence(Qt::CTRL | Qt::Key_E);
    if (key == kAlignRight)
        return QKeySequence(Qt::CTRL | Qt::Key_R);
    return {};
}

} // namespace

MainToolbar::MainToolbar(QToolBar* toolBar, documents::DocumentCommands& commands, QObject* parent)
    : QObject(parent)
    , m_toolBar(toolBar)
    , m_commands(commands)
    , m_alignment(new QActionGroup(this))
{
    setObjectName(QStringLiteral("mainToolbar"));
    // Every alignment button may show released, for a selection of mixed alignment.
    m_alignment->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);

    // Left to right; an empty key is a separator.
    struct Button {
        QString key;
        const char* themeIcon;
        const char* artwork;
    };
    const Button buttons[] = {
        {kNew, "document-new", "new"},
        {kOpen, "document-open", "open"},
        {kSave, "document-save", "save"},
        {{}, nullptr, nullptr},
        {kPrint, "document-print", "print"},
        {{}, nullptr, nullptr},
        {kCut, "edit-cut", "cut"},
        {kCopy, "edit-copy", "copy"},
        {kPaste, "edit-paste", "paste"},
        {{}, nullptr, nullptr},
        {kBold, "format-text-bold", "bold"},
        {kItalic, "format-text-italic", "italic"},
        {kUnderline, "format-text-underline", "underline"},
        {{}, nullptr, nullptr},
        {kAlignLeft, "format-justify-left", "align-left"},
        {kCenter, "format-justify-center", "align-center"},
        {kAlignRight, "format-justify-right", "align-right"},
    };
    for (const Button& entry : buttons) {
        if (entry.key.isEmpty()) {
            m_toolBar->addSeparator();
            continue;
        }
        QAction* button = addButton(entry.key, QString::fromLatin1(entry.themeIcon),
                                    QString::fromLatin1(entry.artwork));
        if (const QKeySequence shortcut = formatShortcut(entry.key); !shortcut.isEmpty())
            button->setShortcut(shortcut);
        if (entry.key == kBold || entry.key == kItalic || entry.key == kUnderline) {
            button->setCheckable(true);
            m_values.insert(button, false);
        } else if (entry.key == kAlignLeft || entry.key == kCenter || entry.key == kAlignRight) {
            button->setCheckable(true);
            m_alignment->addAction(button);
        }
    }

    connect(&m_commands, &documents::DocumentCommands::formatSourceChanged, this,
            [this](platform::RichTextBox* box) {
                if (box)
                    syncFormatButtons(*box);
            });
}

MainToolbar::~MainToolbar() = default;

QAction* MainToolbar::addButton(const QString& key, const QString& themeIcon, const QString& artwork)
{
    auto* button = new QAction(toolbarIcon(themeIcon, artwork), key, m_toolBar);
    button->setObjectName(key);
    button->setData(key);
    button->setToolTip(key);
    m_toolBar->addAction(button);
    m_buttons.insert(key, button);
    connect(button, &QAction::triggered, this, [this, button] { ButtonClick(button); });
    return button;
}

void MainToolbar::setValue(QAction* button, bool pressed)
{
    if (m_values.contains(button))
        m_values[button] = pressed;
    button->setChecked(pressed);
}

void MainToolbar::ButtonClick(QAction* button)
{
    const QString key = button->data().toString();
    if (key == kNew)
        m_commands.fileNew(Caller::Toolbar);
    else if (key == kOpen)
        m_commands.fileOpen();
    else if (key == kSave)
        m_commands.fileSave();
    else if (key == kPrint)
        m_commands.filePrint();
    else if (key == kCut)
        m_commands.editCut();
    else if (key == kCopy)
        m_commands.editCopy();
    else if (key == kPaste)
        m_commands.editPaste();
    else if (key == kBold || key == kItalic || key == kUnderline)
        toggleFormat(button);
    else if (key == kAlignLeft || key == kCenter || key == kAlignRight) {
        // The group shows the clicked button pressed, with or without a document.
        button->setChecked(true);
        if (documents::frmDocument* document = m_commands.activeDocument()) {
            const Alignment value = key == kAlignLeft ? Alignment::Left
                : key == kCenter                      ? Alignment::Center
                                                      : Alignment::Right;
            document->rtfText().setSelAlignment(value);
        }
    }
}

void MainToolbar::toggleFormat(QAction* button)
{
    const QString key = button->data().toString();
    documents::frmDocument* document = m_commands.activeDocument();
    if (!document) {
        // Nothing to format: the button keeps the look the program gave it.
        button->setChecked(m_values.value(button));
        return;
    }
    platform::RichTextBox& box = document->rtfText();
    // A mixed selection takes the format throughout; the next click removes it.
    const Tristate current = readFormat(box, key);
    writeFormat(box, key, current == Tristate::True ? Tristate::False : Tristate::True);
    setValue(button, readFormat(box, key) == Tristate::True);
}

void MainToolbar::syncFormatButtons(const platform::RichTextBox& box)
{
    setValue(button(kBold), box.SelBold() == Tristate::True);
    setValue(button(kItalic), box.SelItalic() == Tristate::True);
    setValue(button(kUnderline), box.SelUnderline() == Tristate::True);
    const Alignment alignment = box.SelAlignment();
    button(kAlignLeft)->setChecked(alignment == Alignment::Left);
    button(kCenter)->setChecked(alignment == Alignment::Center);
    button(kAlignRight)->setChecked(alignment == Alignment::Right);
}

} // namespace quillstow::app
