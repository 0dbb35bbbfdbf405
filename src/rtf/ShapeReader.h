#pragma once

#include "rtf/ControlWords.h"

#include <QSizeF>
#include <QString>

namespace quillstow::rtf {

// A shape (\shp), read for its picture alone: the picture property among its instructions,
// or else the result a writer left for readers without shapes, in the shape's own bounds.
class ShapeReader final {
public:
    // A shape starts in the group at this depth.
    void begin(int depth);
    // The group at this depth closes.
    void groupClosed(int depth)
    {
        if (depth == m_depth)
            m_depth = 0;
    }
    // \shpleft, \shpright, \shptop, \shpbottom; false for any other word.
    bool word(Word word, int param);

    // \sn: a property's name.
    void beginPropertyName() { m_property.clear(); }
    void propertyNameText(QStringView text);
    // \sv: the value of the property just named is read only when it holds the picture.
    bool valueShown();
    // \shprslt: the result is shown only when the shape brings no picture of its own.
    bool resultShown() const { return !m_hasPicture; }
    // The size a picture of the shape is shown at, in pixels: the shape's own, when the
    // picture is its picture property; else `size`.
    QSizeF pictureSize(QSizeF size) const;

private:
    QString m_property;
    bool m_hasPicture = false;
    int m_depth = 0; // the group depth of the shape open, 0 outside shapes
    int m_left = 0;  // twips
    int m_top = 0;
    int m_right = 0;
    int m_bottom = 0;
};

} // namespace quillstow::rtf
