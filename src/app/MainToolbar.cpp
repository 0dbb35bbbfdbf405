#include "app/MainToolbar.h"

#include "documents/DocumentCommands.h"
#include "documents/frmDocument.h"
#include "platform/PaletteIcon.h"
#include "platform/RichTextBox.h"

#include <QAction>
#include <QActionGroup>
#include <QIcon>
#include <QKeySequence>
#include <QToolBar>

#include <array>
#include <variant>

namespace quillstow::app {

using namespace Qt::StringLiterals;
using platform::Alignment;
using platform::RichTextBox;
using platform::Tristate;
using Command = documents::DocumentCommands::Command;
using Caller = documents::DocumentCommands::Caller;

namespace {

// A character format a button switches on and off, by how the box reads and sets it.
struct Format {
    Tristate (RichTextBox::*read)() const = nullptr;
    void (RichTextBox::*write)(Tristate) = nullptr;
};

// Lets one visit take a lambda for each kind of button.
template<class... Handlers>
struct Overloaded : Handlers... {
    using Handlers::operator()...;
};

} // namespace

struct MainToolbar::Button {
    QString key; // caption, tool tip and object name; empty for a separator
    QString themeIcon; // empty: always our own picture
    QString artwork;   // our own picture, for a desktop whose theme has none
    // The format buttons have no menu item, so the keys word processors use reach them
    // from the keyboard. The tool tip stays the key alone.
    QKeySequence shortcut;
    // What a click does; its type is the button's kind: a command the menu runs too, a
    // format that toggles, or a paragraph alignment, of which at most one shows pressed.
    std::variant<std::monostate, Command, Format, Alignment> click;
};

namespace {

// The toolbar, left to right.
const std::array<MainToolbar::Button, 17>& buttonTable()
{
    const auto ctrl = [](Qt::Key key) { return QKeySequence(Qt::CTRL | key); };
    static const std::array<MainToolbar::Button, 17> table = {{
        {u"New"_s, u"document-new"_s, u"new"_s, {}, Command::New},
        {u"Open"_s, u"document-open"_s, u"open"_s, {}, Command::Open},
        {u"Save"_s, u"document-save"_s, u"save"_s, {}, Command::Save},
        {},
        {u"Print"_s, u"document-print"_s, u"print"_s, {}, Command::Print},
        {},
        {u"Cut"_s, u"edit-cut"_s, u"cut"_s, {}, Command::Cut},
        {u"Copy"_s, u"edit-copy"_s, u"copy"_s, {}, Command::Copy},
        {u"Paste"_s, u"edit-paste"_s, u"paste"_s, {}, Command::Paste},
        {},
        // Never the theme's: what a theme draws for these is a glyph of its own (one common
        // theme shows a grey "a" for all three), not the letter the button stands for.
        {u"Bold"_s, {}, u"bold"_s, ctrl(Qt::Key_B), Format{&RichTextBox::SelBold, &RichTextBox::setSelBold}},
        {u"Italic"_s, {}, u"italic"_s, ctrl(Qt::Key_I), Format{&RichTextBox::SelItalic, &RichTextBox::setSelItalic}},
        {u"Underline"_s, {}, u"underline"_s, ctrl(Qt::Key_U),
         Format{&RichTextBox::SelUnderline, &RichTextBox::setSelUnderline}},
        {},
        {u"Align Left"_s, u"format-justify-left"_s, u"align-left"_s, ctrl(Qt::Key_L), Alignment::Left},
        {u"Center"_s, u"format-justify-center"_s, u"align-center"_s, ctrl(Qt::Key_E), Alignment::Center},
        {u"Align Right"_s, u"format-justify-right"_s, u"align-right"_s, ctrl(Qt::Key_R), Alignment::Right},
    }};
    return table;
}

QIcon toolbarIcon(const QString& themeName, const QString& artwork)
{
    // Desktop themes first; our own drawings where no theme resolves. Without a desktop
    // theme only "hicolor" is left, which holds application icons and never these, and
    // searching all of it for every button would only slow the start.
    const QIcon ownArtwork = platform::paletteIcon(u":/toolbar/" + artwork + u".svg");
    const QString theme = QIcon::themeName();
    if (themeName.isEmpty() || theme.isEmpty() || theme == u"hicolor")
        return ownArtwork;
    return QIcon::fromTheme(themeName, ownArtwork);
}

} // namespace

MainToolbar::MainToolbar(QToolBar* toolBar, documents::DocumentCommands& commands, QObject* parent)
    : QObject(parent)
    , m_toolBar(toolBar)
    , m_commands(commands)
    , m_alignment(new QActionGroup(this))
{
    setObjectName(u"mainToolbar"_s);
    // Every alignment button may show released, for a selection of mixed alignment.
    m_alignment->setExclusionPolicy(QActionGroup::ExclusionPolicy::ExclusiveOptional);

    for (const Button& row : buttonTable()) {
        if (row.key.isEmpty())
            m_toolBar->addSeparator();
        else
            addButton(row);
    }

    connect(&m_commands, &documents::DocumentCommands::formatSourceChanged, this,
            [this](platform::RichTextBox* box) {
                if (box)
                    syncFormatButtons(*box);
            });
}

MainToolbar::~MainToolbar() = default;

void MainToolbar::addButton(const Button& row)
{
    auto* button = new QAction(toolbarIcon(row.themeIcon, row.artwork), row.key, m_toolBar);
    button->setObjectName(row.key);
    button->setData(row.key);
    button->setToolTip(row.key);
    button->setShortcut(row.shortcut);
    if (!std::holds_alternative<Command>(row.click))
        button->setCheckable(true);
    if (std::holds_alternative<Alignment>(row.click))
        m_alignment->addAction(button);
    m_toolBar->addAction(button);
    m_byKey.insert(row.key, m_placed.size());
    m_placed.append({button, &row});
    connect(button, &QAction::triggered, this, [this, button] { ButtonClick(button); });
}

QAction* MainToolbar::button(const QString& key) const
{
    const auto found = m_byKey.constFind(key);
    if (found == m_byKey.cend())
        qFatal("The main toolbar has no button \"%s\"", qUtf8Printable(key));
    return m_placed.at(*found).action;
}

MainToolbar::Placed& MainToolbar::placedOf(const QAction* button)
{
    const auto found = m_byKey.constFind(button->data().toString());
    if (found == m_byKey.cend() || m_placed.at(*found).action != button)
        qFatal("The action \"%s\" is not a main toolbar button", qUtf8Printable(button->objectName()));
    return m_placed[*found];
}

void MainToolbar::setValue(Placed& placed, bool pressed)
{
    placed.value = pressed;
    placed.action->setChecked(pressed);
}

void MainToolbar::ButtonClick(QAction* button)
{
    Placed& placed = placedOf(button);
    std::visit(Overloaded{
                   [](std::monostate) {},
                   [this](Command command) { m_commands.run(command, Caller::Toolbar); },
                   [this, &placed](const Format&) { toggleFormat(placed); },
                   [this, button](Alignment alignment) {
                       // The group shows the clicked button pressed, with or without a document.
                       button->setChecked(true);
                       if (documents::frmDocument* document = m_commands.activeDocument())
                           document->rtfText().setSelAlignment(alignment);
                   },
               },
               placed.row->click);
}

void MainToolbar::toggleFormat(Placed& placed)
{
    const Format& format = std::get<Format>(placed.row->click);
    documents::frmDocument* document = m_commands.activeDocument();
    if (!document) {
        // Nothing to format: the button keeps the look the program gave it.
        placed.action->setChecked(placed.value);
        return;
    }
    RichTextBox& box = document->rtfText();
    // A mixed selection takes the format throughout; the next click removes it.
    const Tristate current = (box.*format.read)();
    (box.*format.write)(current == Tristate::True ? Tristate::False : Tristate::True);
    setValue(placed, (box.*format.read)() == Tristate::True);
}

void MainToolbar::syncFormatButtons(const platform::RichTextBox& box)
{
    const Alignment alignment = box.SelAlignment();
    for (Placed& placed : m_placed) {
        if (const auto* format = std::get_if<Format>(&placed.row->click))
            setValue(placed, (box.*format->read)() == Tristate::True);
        else if (const auto* value = std::get_if<Alignment>(&placed.row->click))
            placed.action->setChecked(alignment == *value);
    }
}

} // namespace quillstow::app
