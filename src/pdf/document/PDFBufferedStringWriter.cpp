/*
 * Gathers every written byte in a StringBuffer; Flush does nothing and WriteError always answers
 * false.
 */
#include "pdf/document/PDFBufferedStringWriter.h"

void PDFBufferedStringWriter::Write(std::string_view bytes) { mBuffer.Append(bytes); }

void PDFBufferedStringWriter::Flush() {}

bool PDFBufferedStringWriter::WriteError() { return false; }

std::string PDFBufferedStringWriter::DataString() const { return mBuffer.Operator_Convert(); }
