// Small picture files for the picture tests, written in each format the program reads.
#pragma once

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <QImageWriter>

#include <string>

namespace picture_test {

// A picture of w × h whose left half is red and right half blue (so a turn shows where it went).
inline QImage TwoColourImage(int w, int h)
{
    QImage img(w, h, QImage::Format_RGB32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) img.setPixel(x, y, x < w / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return img;
}

// The picture encoded in a format Qt writes ("png", "jpeg", "bmp", "tiff", "ico").
inline std::string Encoded(const QImage& img, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, format);
    if (!writer.write(img)) return std::string();
    return std::string(bytes.constData(), size_t(bytes.size()));
}

}   // namespace picture_test
