/*
 * Passes the message and error number unchanged to fw::RuntimeException.
 */
#include "pdf/document/PDFDocumentException.h"

PDFDocumentException::PDFDocumentException(const std::string& message, int32_t errorNumber)
    : fw::RuntimeException(message, errorNumber) {}
