/*
 * Encodes and checks the payloads of the messages between the program and a picture helper. Each
 * send packs its numbers as 8-byte little-endian words with numbers(), and each read parses them
 * back with a ByteReader. A read refuses a wrong kind, a payload too short or with bytes left
 * over, or a value out of range. A picture answer carries three numbers followed by raw 32-bit
 * pixels, which pictureOf checks against the side asked for before copying them into a new
 * Picture.
 */
#include "framework/media/PictureHelperMessages.h"

#include <QImage>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <span>

#include "framework/core/ByteReader.h"
#include "framework/media/Picture.h"

namespace fw {

namespace {

constexpr size_t kNumberBytes = 8;
constexpr uint64_t kBytesPerPixel = 4;

// Each value is written lowest byte first, 8 bytes each; for example {1, 258} gives 01 and seven
// 00, then 02 01 and six 00.
std::string numbers(std::initializer_list<uint64_t> values) {
  std::string bytes;
  for (uint64_t value : values)
    for (size_t shift = 0; shift < kNumberBytes * 8; shift += 8)
      bytes.push_back(static_cast<char>((value >> shift) & 0xFF));
  return bytes;
}

// The one number a message of `kind` holds, and nothing else.
std::optional<uint64_t> onlyNumber(const MessageSocket::Message& message, uint32_t kind) {
  if (message.Kind != kind) return std::nullopt;
  ByteReader reader(message.Payload);
  const auto number = reader.U64LE();
  // A payload with bytes after the number is refused, just as one too short to hold it.
  if (!number || !reader.AtEnd()) return std::nullopt;
  return number;
}

// Width and height must be 1 to side, and exactly width * height * 4 bytes must follow them; for
// example side 4096, width 3 and height 2 need 24 bytes remaining.
std::shared_ptr<Picture> pictureOf(ByteReader& reader, int32_t side) {
  const auto width = reader.U64LE();
  const auto height = reader.U64LE();
  const auto most = static_cast<uint64_t>(side);
  // Each side checked first, so that the product cannot overflow.
  if (!width || !height || *width == 0 || *height == 0 || *width > most || *height > most ||
      reader.Remaining() != *width * *height * kBytesPerPixel)
    return nullptr;
  const uint8_t* pixels = reader.Here();
  return NewPictureFilledBy(static_cast<int32_t>(*width), static_cast<int32_t>(*height),
                            [pixels](std::span<uint32_t> into) {
                              // The check above makes the remaining bytes equal into.size_bytes()
                              // for a width x height picture.
                              std::memcpy(into.data(), pixels, into.size_bytes());
                              // The top byte is forced to 0xFF, so every pixel is opaque whatever
                              // the helper sent.
                              for (uint32_t& pixel : into) pixel |= 0xFF000000u;
                              return true;
                            });
}

}  // namespace

size_t PictureHelperMessages::LargestAnswer(int32_t side) {
  // A negative side counts as 0 and one above kLargestSide as kLargestSide; side 100 gives 64 +
  // 100 * 100 * 4 = 40064 bytes.
  const auto most = static_cast<size_t>(std::clamp(side, 0, kLargestSide));
  return kLargestRequest + most * most * kBytesPerPixel;
}

bool PictureHelperMessages::SendReady(MessageSocket& socket) { return socket.Send(kReady, {}); }

bool PictureHelperMessages::IsReady(const MessageSocket::Message& message) {
  // Ready carries nothing: no payload and no descriptor.
  return message.Kind == kReady && message.Payload.empty() && !message.Descriptor.Valid();
}

bool PictureHelperMessages::SendOpen(MessageSocket& socket, const Open& open, int file) {
  return socket.Send(kOpen, numbers({static_cast<uint64_t>(open.Side), static_cast<uint64_t>(open.Length)}), file);
}

std::optional<PictureHelperMessages::Open> PictureHelperMessages::ReadOpen(const MessageSocket::Message& message) {
  if (message.Kind != kOpen || !message.Descriptor.Valid()) return std::nullopt;
  ByteReader reader(message.Payload);
  const auto side = reader.U64LE();
  const auto length = reader.U64LE();
  if (!side || !length || !reader.AtEnd()) return std::nullopt;
  // Side must be 1 to kLargestSide and length 1 to kLargestPictureFile, so the casts below keep
  // their values.
  if (*side == 0 || *side > static_cast<uint64_t>(kLargestSide) || *length == 0 ||
      *length > static_cast<uint64_t>(Picture::kLargestPictureFile))
    return std::nullopt;
  return Open{static_cast<int32_t>(*side), static_cast<int64_t>(*length)};
}

bool PictureHelperMessages::SendAsk(MessageSocket& socket, uint64_t memory) {
  return socket.Send(kAsk, numbers({memory}));
}

std::optional<uint64_t> PictureHelperMessages::ReadAsk(const MessageSocket::Message& message) {
  return onlyNumber(message, kAsk);
}

bool PictureHelperMessages::SendGrant(MessageSocket& socket, int64_t memory) {
  return socket.Send(kGrant, numbers({static_cast<uint64_t>(memory)}));
}

bool PictureHelperMessages::SendRefuse(MessageSocket& socket) { return socket.Send(kRefuse, {}); }

std::optional<int64_t> PictureHelperMessages::ReadGrant(const MessageSocket::Message& message) {
  const auto memory = onlyNumber(message, kGrant);
  // A kRefuse has another kind and so also reads as nothing; a grant above kLargestDecodeMemory is
  // refused, keeping the cast to int64_t in range.
  if (!memory || *memory > static_cast<uint64_t>(Picture::kLargestDecodeMemory)) return std::nullopt;
  return static_cast<int64_t>(*memory);
}

PictureHelperMessages::Pixels PictureHelperMessages::PixelsOf(const Picture& picture) {
  // In RGB32 each row is width * 4 bytes of 0xFFRRGGBB words; the rows are copied one by one so
  // that they lie end to end.
  const QImage image = picture.Image().convertToFormat(QImage::Format_RGB32);
  Pixels pixels{static_cast<uint64_t>(image.width()), static_cast<uint64_t>(image.height()), {}};
  const auto rowBytes = static_cast<size_t>(image.width()) * kBytesPerPixel;
  pixels.Bytes.reserve(rowBytes * static_cast<size_t>(image.height()));
  for (int y = 0; y < image.height(); ++y)
    pixels.Bytes.append(reinterpret_cast<const char*>(image.constScanLine(y)), rowBytes);
  return pixels;
}

bool PictureHelperMessages::SendPicture(MessageSocket& socket, bool staying, const Pixels& pixels) {
  // Payload layout: staying (0 or 1), width, height, each 8 bytes, then the pixels.
  return socket.Send(kPicture, numbers({staying ? 1u : 0u, pixels.Width, pixels.Height}) + pixels.Bytes);
}

bool PictureHelperMessages::SendNoPicture(MessageSocket& socket, bool staying) {
  return socket.Send(kNoPicture, numbers({staying ? 1u : 0u}));
}

std::optional<PictureHelperMessages::Answer> PictureHelperMessages::ReadAnswer(const MessageSocket::Message& message,
                                                                               int32_t side) {
  if (message.Kind != kPicture && message.Kind != kNoPicture) return std::nullopt;
  ByteReader reader(message.Payload);
  const auto staying = reader.U64LE();
  // Any staying value other than 0 or 1 makes the message out of shape.
  if (!staying || *staying > 1) return std::nullopt;
  Answer answer{*staying == 1, nullptr};
  if (message.Kind == kNoPicture) {
    // kNoPicture carries staying and nothing more.
    if (!reader.AtEnd()) return std::nullopt;
    return answer;
  }
  // Pixels failing pictureOf's checks reject the whole answer, staying included.
  answer.Fitted = pictureOf(reader, side);
  if (!answer.Fitted) return std::nullopt;
  return answer;
}

}  // namespace fw
