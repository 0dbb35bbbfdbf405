#include "rtf/Hyperlinks.h"

#include <QRegularExpression>

namespace quillstow::rtf {

QString hyperlinkTarget(const QString& instruction)
{
    // HYPERLINK "address" with switches: \l "name" names a place in the document (a
    // bookmark), alone or after the address; \o, \t and the others take arguments we skip.
    static const QRegularExpression argument(QStringLiteral("\"([^\"]*)\"|(\\\\[a-zA-Z]|[^\\s\"]+)"));
    QStringView rest = QStringView(instruction).trimmed();
    if (!rest.startsWith(u"HYPERLINK", Qt::CaseInsensitive))
        return {};
    rest = rest.sliced(9);
    if (!rest.isEmpty() && !rest.front().isSpace())
        return {};
    QString address;
    QString place;
    bool haveAddress = false;
    QString pendingSwitch;
    for (auto it = argument.globalMatch(rest); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const bool quoted = match.hasCaptured(1);
        QString value = quoted ? match.captured(1) : match.captured(2);
        if (!quoted && value.startsWith(u'\\')) {
            pendingSwitch = value.right(1).toLower();
            continue;
        }
        value.replace(QLatin1String("\\\\"), QLatin1String("\\")); // field codes double their backslashes
        if (pendingSwitch == u"l")
            place = value;
        else if (pendingSwitch.isEmpty() && !haveAddress) {
            address = value;
            haveAddress = true;
        }
        pendingSwitch.clear();
    }
    if (!place.isEmpty())
        return address + u'#' + place;
    return address;
}

} // namespace quillstow::rtf
