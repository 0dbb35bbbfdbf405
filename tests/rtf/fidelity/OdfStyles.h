#pragma once

// The styles of a flat ODF document (named and automatic, list styles, page layouts), and
// what a paragraph or a character of the body looks like through them.

#include "OdfReading.h"

#include <QHash>
#include <QStringList>
#include <QXmlStreamAttributes>

namespace fidelity {

struct ListLevel {
    QString left;  // the level's indents, as LibreOffice writes lengths; empty when unset
    QString first;
    QString font;  // the font of its number or bullet
};

class OdfStyles {
public:
    // Elements that come before the body, in document order.
    void read(QStringView name, const QXmlStreamAttributes& attributes);
    void end(QStringView name);

    // Style name, outline-independent paragraph properties, breaks and the master page the
    // paragraph starts ("master page"), as features.
    void describeParagraph(const QString& style, Features& features) const;
    ListLevel listLevel(const QString& listStyle, const QString& paragraphStyle, int level) const;
    // The paragraph's indents where its own styles give none taken from its list level.
    void indentWithList(const QString& paragraphStyle, const ListLevel& level, Features& features) const;
    // A character inside the given spans and links (outermost first) of such a paragraph.
    Features characterFormat(const QString& paragraphStyle, const QStringList& spans) const;
    QString sectionDescription(const QString& style) const;
    int columnWidth(const QString& style) const; // in twips, or relative to the others
    bool keepsRowTogether(const QString& style) const;
    QString fontFamily(const QString& face) const;
    QString pageDescription(const QString& masterPage) const;

private:
    using Properties = QHash<QString, QString>;
    struct Style {
        QString name;
        QString display;
        QString parent;
        QString listStyle;
        QString masterPage;
        bool automatic = false;
        Properties paragraph;
        Properties text;
        QString columns;
        int columnWidth = 0;
        bool keepRowTogether = false;
    };
    enum class Context { None, Style, Default, ListLevel, PageLayout };

    QList<const Style*> chain(const QString& family, const QString& name) const;
    Properties paragraphProperties(const QString& style) const;
    static void overlay(Properties& target, const Properties& source);
    static QString indentDescription(const QString& left, const QString& first, const QString& right);

    QHash<QString, Style> m_styles; // by family and name, "paragraph/Standard"
    QHash<QString, Properties> m_defaultText; // by family
    QHash<QString, Properties> m_defaultParagraph;
    QHash<QString, QHash<int, ListLevel>> m_lists;
    QHash<QString, QString> m_pageLayouts; // name to description
    QHash<QString, QString> m_masters;     // master page to its layout
    QHash<QString, QString> m_fontFamilies; // font face declaration to its family
    Context m_context = Context::None;
    QString m_current;    // the style, family, list style or layout being read
    int m_currentLevel = 0;
    bool m_automatic = false;
};

} // namespace fidelity
