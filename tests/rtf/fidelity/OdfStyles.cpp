/*
 * Collects the styles of a flat ODF and answers what a paragraph, a run of characters, a list
 * level, a section, a table part or a page looks like once inheritance is worked out. read() and
 * end() are fed the elements before the body and share a small state: the kind of thing being
 * defined, its name and its list level, which tell where a nested properties element belongs. The
 * queries come afterwards and merge properties from the most general source to the most specific.
 * Their results are descriptive texts under feature names, with lengths mostly in twips.
 */
#include "OdfStyles.h"

namespace fidelity {

namespace {

// ODF writes a space in a style name as _20_, so "Heading_20_1" becomes "Heading 1". Other escapes
// are left as they are.
QString decodedName(QString name)
{
    return name.replace(u"_20_"_qs, u" "_qs);
}

QString twipsText(const QString& length)
{
    return QString::number(twips(length));
}

// A missing alignment counts as left, so a file that states the default and one that omits it
// compare equal. Other values, such as "center" and "justify", pass through.
QString alignmentName(const QString& align)
{
    if (align.isEmpty() || align == u"start" || align == u"left")
        return u"left"_qs;
    if (align == u"end" || align == u"right")
        return u"right"_qs;
    return align;
}

// Four significant digits: 10.5 stays "10.5", while 11.9998 becomes "12", so small conversion
// errors do not show as differences.
QString fontSize(double points)
{
    return QString::number(points, 'g', 4);
}

// What a character's properties mean to a reader, each as one feature.
Features describeCharacter(const QHash<QString, QString>& p)
{
    // Starts empty, and most features are set only when they depart from plain text. An explicit
    // "none", "normal" or "100%" therefore reads the same as a property that is absent.
    Features f;
    const auto value = [&p](const char* key) { return p.value(QString::fromLatin1(key)); };
    // The weight may be a word or a number. "bold" converts to 0 and is caught by the first test;
    // 600 and above count as bold too.
    const QString weight = value("fo:font-weight");
    if (weight == u"bold" || weight.toInt() >= 600)
        f[u"bold"_qs] = u"bold"_qs;
    if (value("fo:font-style") == u"italic" || value("fo:font-style") == u"oblique")
        f[u"italic"_qs] = u"italic"_qs;
    // The parts are joined into one value: a solid line of type double and width bold gives "solid
    // double bold".
    const QString underline = value("style:text-underline-style");
    if (!underline.isEmpty() && underline != u"none") {
        QStringList kind{underline};
        if (value("style:text-underline-type") == u"double")
            kind.append(u"double"_qs);
        const QString width = value("style:text-underline-width");
        if (!width.isEmpty() && width != u"auto" && width != u"normal")
            kind.append(width);
        if (value("style:text-underline-mode") == u"skip-white-space")
            kind.append(u"words only"_qs);
        f[u"underline"_qs] = kind.join(u' ');
    }
    const QString strike = value("style:text-line-through-style");
    if (!strike.isEmpty() && strike != u"none") {
        QStringList kind{strike};
        if (value("style:text-line-through-type") == u"double")
            kind.append(u"double"_qs);
        // Text drawn through the characters in place of a line is named as well, as in "solid with
        // X".
        if (!value("style:text-line-through-text").isEmpty())
            kind.append(u"with " + value("style:text-line-through-text"));
        f[u"strike"_qs] = kind.join(u' ');
    }
    if (p.contains(u"fo:font-size"_qs))
        f[u"size"_qs] = fontSize(value("fo:font-size").remove(u"pt"_qs).toDouble());
    // Lower case makes "#FF0000" and "#ff0000" equal; the background is treated likewise.
    if (!value("fo:color").isEmpty())
        f[u"colour"_qs] = value("fo:color").toLower();
    const QString background = value("fo:background-color");
    if (!background.isEmpty() && background != u"transparent")
        f[u"background"_qs] = background.toLower();
    const QString scale = value("style:text-scale");
    if (!scale.isEmpty() && scale != u"100%")
        f[u"scaling"_qs] = scale;
    const QString spacing = value("fo:letter-spacing");
    if (!spacing.isEmpty() && spacing != u"normal" && twips(spacing) != 0)
        f[u"spacing"_qs] = twipsText(spacing) + u" tw"_qs;
    // "0% 100%" means on the baseline at full size and is left out; a value such as "super 58%" is
    // kept.
    const QString position = value("style:text-position");
    if (!position.isEmpty() && !position.startsWith(u"0% ") && position != u"0%")
        f[u"position"_qs] = position;
    if (value("fo:font-variant") == u"small-caps")
        f[u"caps"_qs] = u"small capitals"_qs;
    else if (value("fo:text-transform") == u"uppercase")
        f[u"caps"_qs] = u"capitals"_qs;
    if (!value("style:font-name").isEmpty())
        f[u"font"_qs] = value("style:font-name");
    return f;
}

} // namespace

// Files one element from the part before the body. Properties elements do not say whose they are,
// so the enclosing element first sets m_context and m_current, and later calls rely on them. Call
// it in document order, with end() for each closing element.
void OdfStyles::read(QStringView name, const QXmlStreamAttributes& attributes)
{
    const auto attribute = [&attributes](const char* key) { return attributes.value(QString::fromLatin1(key)).toString(); };
    if (name == u"office:automatic-styles") {
        m_automatic = true;
    } else if (name == u"style:style") {
        m_context = Context::Style;
        // The key holds the family as well, since a paragraph style and a text style may share a
        // name. The lookups below build the same "family/name" key.
        m_current = attribute("style:family") + u'/' + attribute("style:name");
        Style& style = m_styles[m_current];
        style.name = attribute("style:name");
        style.display = attributes.hasAttribute(u"style:display-name"_qs) ? attribute("style:display-name")
                                                                           : decodedName(style.name);
        style.parent = attribute("style:parent-style-name");
        style.listStyle = attribute("style:list-style-name");
        style.masterPage = attribute("style:master-page-name");
        // Marks styles from office:automatic-styles. Their names are generated, so the
        // descriptions pass over them to the first named ancestor.
        style.automatic = m_automatic;
    } else if (name == u"style:default-style") {
        m_context = Context::Default;
        m_current = attribute("style:family");
    } else if (name == u"text:list-style") {
        // Only the name is set here. The levels inside the list style set the context themselves,
        // and m_current stays valid from one level to the next.
        m_current = attribute("style:name");
    } else if (name == u"text:list-level-style-number" || name == u"text:list-level-style-bullet") {
        m_context = Context::ListLevel;
        m_currentLevel = attribute("text:level").toInt();
    } else if (name == u"style:page-layout") {
        m_context = Context::PageLayout;
        m_current = attribute("style:name");
    } else if (name == u"style:font-face") {
        // A family name with spaces comes in quotes, as in 'Times New Roman'; they are removed so
        // that the bare name is compared.
        QString family = attribute("svg:font-family");
        m_fontFamilies[attribute("style:name")] = family.remove(u'\'').remove(u'"');
    } else if (name == u"style:table-row-properties" && m_context == Context::Style) {
        m_styles[m_current].keepRowTogether = attribute("fo:keep-together") == u"always";
    } else if (name == u"style:table-column-properties" && m_context == Context::Style) {
        // Relative widths where the reading gives them (a table sized to its page), else twips:
        // either way a share of the table is what a cell's width is compared by.
        const QString relative = attribute("style:rel-column-width");
        // A relative width ends in a star: "2500*" gives 2500.
        m_styles[m_current].columnWidth = relative.isEmpty() ? twips(attribute("style:column-width"))
                                                             : relative.chopped(1).toInt();
    } else if (name == u"style:master-page") {
        m_masters[attribute("style:name")] = attribute("style:page-layout-name");
    } else if (name == u"style:list-level-properties" && m_context == Context::ListLevel) {
        // The older way of placing labels: a space before and a label width.
        if (attributes.hasAttribute(u"text:min-label-width"_qs)) {
            ListLevel& level = m_lists[m_current][m_currentLevel];
            const int label = twips(attribute("text:min-label-width"));
            level.left = QString::number(twips(attribute("text:space-before")) + label) + u"twip";
            level.first = QString::number(-label) + u"twip";
        }
    } else if (name == u"style:list-level-label-alignment" && m_context == Context::ListLevel) {
        // The lengths are kept as written and turned into twips when the indent is described.
        ListLevel& level = m_lists[m_current][m_currentLevel];
        level.left = attribute("fo:margin-left");
        level.first = attribute("fo:text-indent");
    } else if (name == u"style:page-layout-properties" && m_context == Context::PageLayout) {
        // A page of 8.5in by 11in starts this text with "12240x15840 tw". The whole layout becomes
        // one value, so a change in one margin shows as a change of the page.
        m_pageLayouts[m_current] = u"%1x%2 tw, margins top %3 bottom %4 left %5 right %6, %7"_qs.arg(
            twipsText(attribute("fo:page-width")), twipsText(attribute("fo:page-height")),
            twipsText(attribute("fo:margin-top")), twipsText(attribute("fo:margin-bottom")),
            twipsText(attribute("fo:margin-left")), twipsText(attribute("fo:margin-right")),
            attribute("style:print-orientation"));
    } else if (name == u"style:paragraph-properties" || name == u"style:text-properties") {
        Properties properties;
        for (const QXmlStreamAttribute& a : attributes)
            properties.insert(a.qualifiedName().toString(), a.value().toString());
        // The same two elements serve styles, defaults and list levels, so the context chooses the
        // target. A list level takes only its font from them, and its face is looked up at once,
        // which needs the font faces to have been read by then; ODF places them ahead of the
        // styles.
        const bool text = name == u"style:text-properties";
        if (m_context == Context::Style)
            overlay(text ? m_styles[m_current].text : m_styles[m_current].paragraph, properties);
        else if (m_context == Context::Default)
            overlay(text ? m_defaultText[m_current] : m_defaultParagraph[m_current], properties);
        else if (m_context == Context::ListLevel && text)
            m_lists[m_current][m_currentLevel].font = fontFamily(properties.value(u"style:font-name"_qs,
                                                                                   properties.value(u"fo:font-family"_qs)));
    } else if (name == u"style:columns" && m_context == Context::Style) {
        // Two columns with a gap of 0.5in become "2 columns, gap 720 tw". One column, or no count,
        // leaves the text empty, which sectionDescription() reads as a plain section.
        const int count = attribute("fo:column-count").toInt();
        m_styles[m_current].columns = count > 1
            ? u"%1 columns, gap %2 tw"_qs.arg(count).arg(twips(attribute("fo:column-gap")))
            : QString();
    }
}

// Clears the context when the element that set it closes, so properties elements met later are not
// filed under a style that is already finished.
void OdfStyles::end(QStringView name)
{
    if (name == u"office:automatic-styles")
        m_automatic = false;
    else if (name == u"style:style" || name == u"style:default-style" || name == u"style:page-layout")
        m_context = Context::None;
    else if (name == u"text:list-level-style-number" || name == u"text:list-level-style-bullet")
        m_context = Context::None;
}

// The style followed by its ancestors. An unknown name ends the list, so a style that was never
// read gives an empty one. The pointers refer into m_styles and are for use before it changes.
QList<const OdfStyles::Style*> OdfStyles::chain(const QString& family, const QString& name) const
{
    QList<const Style*> styles; // the named style itself first
    QString next = name;
    // The limit stops the walk when styles name each other as parents in a circle.
    while (!next.isEmpty() && styles.size() < 32) {
        const auto found = m_styles.constFind(family + u'/' + next);
        if (found == m_styles.cend())
            break;
        styles.append(&*found);
        next = found->parent;
    }
    return styles;
}

// Values in `source` replace those under the same key in `target`, and the rest of `target` stays.
// The order of calls therefore decides which style wins.
void OdfStyles::overlay(Properties& target, const Properties& source)
{
    for (auto it = source.cbegin(); it != source.cend(); ++it) {
        // A size in per cent is of the size it replaces.
        if (it.key() == u"fo:font-size" && it.value().endsWith(u'%')) {
            const double base = target.value(it.key(), u"12pt"_qs).remove(u"pt"_qs).toDouble();
            target.insert(it.key(), fontSize(base * it.value().chopped(1).toDouble() / 100) + u"pt"_qs);
        } else {
            target.insert(it.key(), it.value());
        }
    }
}

// Starts from the defaults of the paragraph family, then walks the chain backwards, from the
// oldest ancestor to the style itself, so the nearest setting is laid on last and wins.
OdfStyles::Properties OdfStyles::paragraphProperties(const QString& style) const
{
    Properties merged = m_defaultParagraph.value(u"paragraph"_qs);
    const QList<const Style*> styles = chain(u"paragraph"_qs, style);
    for (auto it = styles.crbegin(); it != styles.crend(); ++it)
        overlay(merged, (*it)->paragraph);
    return merged;
}

QString OdfStyles::indentDescription(const QString& left, const QString& first, const QString& right)
{
    return u"left %1, first %2, right %3"_qs.arg(twipsText(left), twipsText(first), twipsText(right));
}

// Fills in the features that depend on the style alone. startParagraph() adds the list, section
// and table afterwards and may replace the indent.
void OdfStyles::describeParagraph(const QString& style, Features& features) const
{
    const QList<const Style*> styles = chain(u"paragraph"_qs, style);
    // An automatic style such as "P1" whose parent is "Heading_20_1" is reported as "Heading 1".
    // If the chain has no named style, the feature is not set.
    for (const Style* named : styles) {
        if (!named->automatic) {
            features[u"style"_qs] = named->display;
            break;
        }
    }
    const Properties p = paragraphProperties(style);
    features[u"alignment"_qs] = alignmentName(p.value(u"fo:text-align"_qs));
    features[u"indent"_qs] = indentDescription(p.value(u"fo:margin-left"_qs), p.value(u"fo:text-indent"_qs),
                                               p.value(u"fo:margin-right"_qs));
    // A percentage is kept as written and other heights become twips. Both 100% and no height at
    // all read as "single".
    QString line = p.value(u"fo:line-height"_qs, p.value(u"style:line-height-at-least"_qs));
    if (!line.isEmpty() && !line.endsWith(u'%'))
        line = twipsText(line) + u" tw"_qs;
    features[u"paragraph spacing"_qs] = u"before %1, after %2, line %3"_qs.arg(
        twipsText(p.value(u"fo:margin-top"_qs)), twipsText(p.value(u"fo:margin-bottom"_qs)),
        line.isEmpty() || line == u"100%" ? u"single"_qs : line);
    // Each side takes its own border and padding if given, else the value for all four sides.
    // Sides without a border are left out, so their padding is not mentioned.
    QStringList borders;
    for (const char* side : {"top", "bottom", "left", "right"}) {
        const QString key = QString::fromLatin1(side);
        const QString border = p.value(u"fo:border-"_qs + key, p.value(u"fo:border"_qs));
        if (border.isEmpty() || border == u"none")
            continue;
        const QString padding = p.value(u"fo:padding-"_qs + key, p.value(u"fo:padding"_qs));
        borders.append(u"%1 %2, %3 tw from the text"_qs.arg(key, border, twipsText(padding)));
    }
    features[u"borders"_qs] = borders.join(u"; "_qs);
    QStringList keep;
    if (p.value(u"fo:keep-with-next"_qs) == u"always")
        keep.append(u"with next"_qs);
    if (p.value(u"fo:keep-together"_qs) == u"always")
        keep.append(u"together"_qs);
    // Adding 3 skips "fo:", giving "widows 2" and "orphans 2".
    for (const char* key : {"fo:widows", "fo:orphans"}) {
        const QString count = p.value(QString::fromLatin1(key));
        if (!count.isEmpty())
            keep.append(QString::fromLatin1(key + 3) + u' ' + count);
    }
    features[u"keep"_qs] = keep.join(u", "_qs);
    QStringList breaks;
    const QString before = p.value(u"fo:break-before"_qs);
    if (!before.isEmpty() && before != u"auto")
        breaks.append(before + u" break before"_qs);
    // The nearest style in the chain that names a master page decides. The page is described by
    // its layout rather than its name, and the name is left in "master page" for
    // readLibreOffice(), which needs it for the first page and then removes it.
    for (const Style* own : styles) {
        if (!own->masterPage.isEmpty()) {
            // A new page style starts a new page of itself.
            breaks.removeOne(u"page break before"_qs);
            breaks.append(u"new page: "_qs + pageDescription(own->masterPage));
            features[u"master page"_qs] = own->masterPage;
            break;
        }
    }
    const QString after = p.value(u"fo:break-after"_qs);
    if (!after.isEmpty() && after != u"auto")
        breaks.append(after + u" break after"_qs);
    features[u"break"_qs] = breaks.join(u", "_qs);
}

// Without a list style from the body, the first one named in the paragraph style's chain is used.
// An unknown list or level gives a default ListLevel.
ListLevel OdfStyles::listLevel(const QString& listStyle, const QString& paragraphStyle, int level) const
{
    QString name = listStyle;
    if (name.isEmpty()) {
        for (const Style* style : chain(u"paragraph"_qs, paragraphStyle)) {
            if (!style->listStyle.isEmpty()) {
                name = style->listStyle;
                break;
            }
        }
    }
    return m_lists.value(name).value(level);
}

// Merges the chain without the family defaults, which is why paragraphProperties() is not used
// here. With a level at 0.5in and -0.25in and a style that sets only a left margin of 1in, the
// result is "left 1440, first -360, right 0". The right indent has no counterpart in the level.
void OdfStyles::indentWithList(const QString& paragraphStyle, const ListLevel& level, Features& features) const
{
    // The paragraph's own styles win over the level; the document's defaults do not.
    Properties own;
    const QList<const Style*> styles = chain(u"paragraph"_qs, paragraphStyle);
    for (auto it = styles.crbegin(); it != styles.crend(); ++it)
        overlay(own, (*it)->paragraph);
    const QString left = own.value(u"fo:margin-left"_qs, level.left);
    const QString first = own.value(u"fo:text-indent"_qs, level.first);
    features[u"indent"_qs] = indentDescription(left, first, own.value(u"fo:margin-right"_qs));
}

// Lays the text properties over one another from general to specific: paragraph defaults, the
// paragraph style's chain, then each span from the outermost inwards. `spans` must keep that
// order, as the innermost setting has to win.
Features OdfStyles::characterFormat(const QString& paragraphStyle, const QStringList& spans) const
{
    Properties merged = m_defaultText.value(u"paragraph"_qs);
    const QList<const Style*> paragraph = chain(u"paragraph"_qs, paragraphStyle);
    for (auto it = paragraph.crbegin(); it != paragraph.crend(); ++it)
        overlay(merged, (*it)->text);
    // Each span with a named style in its chain overwrites this, so the innermost one is reported.
    // A purely automatic span leaves the outer name in place.
    QString characterStyle;
    for (const QString& span : spans) {
        const QList<const Style*> styles = chain(u"text"_qs, span);
        for (auto it = styles.crbegin(); it != styles.crend(); ++it)
            overlay(merged, (*it)->text);
        for (const Style* style : styles) {
            if (!style->automatic) {
                characterStyle = style->display;
                break;
            }
        }
        // A style that was not read still shows under the name the body uses for it. The empty
        // entries pushed for unstyled spans are skipped.
        if (styles.isEmpty() && !span.isEmpty())
            characterStyle = decodedName(span);
    }
    // Font faces are replaced by their families after merging, so two faces of one family compare
    // equal.
    Features features = describeCharacter(merged);
    if (features.contains(u"font"_qs))
        features[u"font"_qs] = fontFamily(features[u"font"_qs]);
    if (!characterStyle.isEmpty())
        features[u"character style"_qs] = characterStyle;
    return features;
}

// Gives "section in 2 columns, gap 720 tw" for a section with columns, else "section".
QString OdfStyles::sectionDescription(const QString& style) const
{
    const QString columns = m_styles.value(u"section/"_qs + style).columns;
    return columns.isEmpty() ? u"section"_qs : u"section in "_qs + columns;
}

bool OdfStyles::keepsRowTogether(const QString& style) const
{
    return m_styles.value(u"table-row/"_qs + style).keepRowTogether;
}

// The number may be twips or a relative width, so use it only as a share of the widths in the same
// table.
int OdfStyles::columnWidth(const QString& style) const
{
    return m_styles.value(u"table-column/"_qs + style).columnWidth;
}

// A face that was not declared is returned unchanged, which also lets a plain family name pass
// through.
QString OdfStyles::fontFamily(const QString& face) const
{
    return m_fontFamilies.value(face, face);
}

// Goes from master page to layout name to the layout's text; if either step finds nothing, the
// result is the placeholder.
QString OdfStyles::pageDescription(const QString& masterPage) const
{
    return m_pageLayouts.value(m_masters.value(masterPage), u"(no page layout)"_qs);
}

} // namespace fidelity
