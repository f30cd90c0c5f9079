#pragma once

#include <qpdf/QPDFObjectHandle.hh>

// The image pass of PDF compression: an 8-bit RGB or grey image larger than a screen needs is
// downsampled and stored as JPEG, but only when that makes its stream smaller.
namespace PdfImageShrink {

void shrink(QPDFObjectHandle image);

}
