#pragma once
// Metafiles: recorded drawings, either enhanced (EMF) or Windows metafiles with the placeable header
// (WMF). A Metafile keeps its bytes unchanged and knows its length and size from its header; the
// records are checked when it is loaded (each lies within the file, the header is sound) and are
// played onto a canvas, scaled into a rectangle, when it is drawn (metafile_player.h).
#include "platform/canvas.h"
#include "platform/talwick_error.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <vector>

class Stream;

// Raised when bytes do not hold a sound metafile, naming what was wrong and where.
class MetafileError : public TalwickError {
public:
    using TalwickError::TalwickError;
};

enum class MetafileFormat {
    Enhanced, // EMF
    Windows,  // WMF behind the 22-byte placeable header
};

// The most bytes one metafile may have.
constexpr std::uint32_t kMetafileMaxBytes = 256u << 20;

class Metafile {
public:
    // Reads one metafile from the stream's position. Its header gives its length (an enhanced
    // metafile's byte count, a Windows metafile's size in words after the placeable header); exactly
    // that many bytes are read and the stream is left just after them. Raises MetafileError for a
    // damaged header or records, StreamError when the stream ends before the metafile does.
    static Metafile ReadFromStream(Stream& stream);
    // The metafile at the start of bytes; bytes after its length are not part of it.
    static Metafile FromBytes(std::span<const std::uint8_t> bytes);
    // Whether bytes begin like a metafile (the header's signature only).
    static bool HasSignature(std::span<const std::uint8_t> bytes);

    MetafileFormat Format() const { return format_; }
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

    // Natural size in pixels at 96 pixels an inch: an enhanced metafile's frame (0.01 mm), a Windows
    // metafile's bounding box in its units per inch. Zero when the header gives no positive size.
    int Width() const { return width_; }
    int Height() const { return height_; }

    // Plays the records scaled into rect (the frame or the bounding box fills it). The canvas's
    // drawing state is the same afterwards; the metafile's clipping acts within the canvas's clip.
    // A metafile of zero or negative size, or an empty rect, draws nothing.
    void Play(Canvas& canvas, const TRect& rect) const;

    bool operator==(const Metafile& other) const { return bytes_ == other.bytes_; }

private:
    Metafile() = default;
    static Metafile Parse(std::vector<std::uint8_t> bytes);

    MetafileFormat format_ = MetafileFormat::Enhanced;
    std::vector<std::uint8_t> bytes_;
    int width_ = 0;
    int height_ = 0;
};
