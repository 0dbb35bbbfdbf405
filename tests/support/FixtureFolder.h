#pragma once

#include <QDir>
#include <QTest>

namespace quillstow::testing {

// A small folder of a page, a style sheet, a picture, an RTF letter and a subfolder, for
// listings and pages to show.
inline QString fixtureFolder()
{
    return QDir::cleanPath(QFINDTESTDATA("fixtures/folder"));
}

} // namespace quillstow::testing
