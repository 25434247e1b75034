#pragma once
// A drawn picture on paper: one page, the picture's top-left corner at the paper's, at the size
// it was drawn (15 twips a pixel).

#include "common/result.h"

#include <QImage>
#include <QString>

class QPrinter;

namespace kavo {

class DriveMapper;

Status print_picture(const QImage& image, QPrinter& printer);

// On the default printer; where none is set up, into the PDF file `pdf_path` (the system's form
// of a path). The PDF's path when it went there, empty when it went to a printer.
Result<QString> print_picture(const QImage& image, const DriveMapper& drives, const QString& pdf_path);

}  // namespace kavo
