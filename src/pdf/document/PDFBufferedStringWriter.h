#pragma once

#include <string>
#include <string_view>

#include "framework/core/Writeable.h"
#include "pdf/foundation/StringBuffer.h"

// A write target in memory: gathers every byte written to it, unchanged, so the writer's
// byte offsets stay the offsets of the gathered text. It never reports a write error.
class PDFBufferedStringWriter : public fw::Writeable {
public:
  void Write(std::string_view bytes) override;
  void Flush() override;
  bool WriteError() override;

  // Everything written so far; the buffer keeps it.
  virtual std::string DataString() const;

protected:
  StringBuffer mBuffer;
};
