#include "rtf/PageSetup.h"

#include <QTextDocument>
#include <QTextFormat>
#include <QTextFrame>

namespace quillstow::rtf {
namespace {

struct Field {
    int property;
    std::optional<int> PageSetup::*value;
};

constexpr Field kFields[] = {
    {kPaperWidthProperty, &PageSetup::paperWidth},   {kPaperHeightProperty, &PageSetup::paperHeight},
    {kMarginLeftProperty, &PageSetup::marginLeft},   {kMarginRightProperty, &PageSetup::marginRight},
    {kMarginTopProperty, &PageSetup::marginTop},     {kMarginBottomProperty, &PageSetup::marginBottom},
};

} // namespace

PageSetup pageSetupOf(const QTextDocument& document)
{
    const QTextFrameFormat format = document.rootFrame()->frameFormat();
    PageSetup setup;
    for (const Field& field : kFields) {
        if (format.hasProperty(field.property))
            setup.*field.value = format.intProperty(field.property);
    }
    setup.landscape = format.boolProperty(kLandscapeProperty);
    return setup;
}

void setPageSetup(QTextDocument& document, const PageSetup& setup)
{
    QTextFrameFormat format = document.rootFrame()->frameFormat();
    for (const Field& field : kFields) {
        if (const std::optional<int>& value = setup.*field.value)
            format.setProperty(field.property, *value);
        else
            format.clearProperty(field.property);
    }
    if (setup.landscape)
        format.setProperty(kLandscapeProperty, true);
    else
        format.clearProperty(kLandscapeProperty);
    document.rootFrame()->setFrameFormat(format);
}

} // namespace quillstow::rtf
