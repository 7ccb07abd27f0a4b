// Checks the form of the committed icon files byte by byte: the window icon's single PNG entry,
// the three 32-bit bitmaps of MAINICON and the Linux desktop PNGs. The checkers are run on
// damaged copies too, so a check that lets a fault through shows up here.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// LUMETRA_RESOURCES_DIR must be defined when this compiles; the tests join the paths they read to
// it.
const std::filesystem::path kResources = LUMETRA_RESOURCES_DIR;

// A file that cannot be opened gives an empty vector rather than an error, so callers have to tell
// a missing file apart themselves. The stream buffer iterators copy raw bytes, where formatted
// extraction would skip whitespace.
Bytes ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Neither this nor the other readers check bounds, so callers must first prove that the bytes
// exist. Each byte is widened to 32 unsigned bits before the shift, which keeps a high byte of
// 0x80 or more from reaching a sign bit.
std::uint32_t Le16(const Bytes& b, std::size_t at)
{
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8;
}
std::uint32_t Le32(const Bytes& b, std::size_t at)
{
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}
// PNG stores its numbers high byte first, while the icon directory and bitmap headers are low byte
// first, hence two families of readers. The bytes 00 00 01 90 read here as 400.
std::uint32_t Be32(const Bytes& b, std::size_t at)
{
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 |
           std::uint32_t{b[at + 2]} << 8 | std::uint32_t{b[at + 3]};
}
void PutBe32(Bytes& b, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(value >> (24 - 8 * i));
}
void PutLe32(Bytes& b, std::size_t at, std::uint32_t value)
{
    for (std::size_t i = 0; i < 4; ++i)
        b[at + i] = std::uint8_t(value >> (8 * i));
}

// Bitwise form of the CRC that PNG uses, lowest bit first. The term 0u - (crc & 1u) is all ones
// when the low bit is set and zero otherwise, so the polynomial is mixed in without a branch. The
// starting value and the final inversion are both part of the definition; dropping either would
// make every chunk mismatch.
std::uint32_t Crc32(const std::uint8_t* data, std::size_t size)
{
    std::uint32_t crc = 0xffffffffu;
    for (std::size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

const std::array<std::uint8_t, 8> kPngSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

struct PngExpectation
{
    std::uint32_t width;
    std::uint32_t height;
    std::uint8_t colourType; // 2: RGB, 6: RGBA
};

// Walks the chunks of the PNG in [begin, end): signature, IHDR first, CRCs, IEND last and
// nothing after it. Returns the first fault, or an empty string.
std::string CheckPng(const Bytes& b, std::size_t begin, std::size_t end, PngExpectation expected)
{
    // 45 bytes is the least that can hold the signature (8), an IHDR chunk (4 length + 4 type + 13
    // data + 4 CRC) and an empty IEND (12). The size test comes first so that the signature
    // comparison never reads outside the range; an empty file stops here too.
    if (end - begin < 8 + 25 + 12 ||
        !std::equal(kPngSignature.begin(), kPngSignature.end(), b.begin() + std::ptrdiff_t(begin)))
        return "no PNG signature";
    std::size_t at = begin + 8;
    bool first = true;
    bool sawData = false;
    while (true) {
        // A chunk takes 12 bytes besides its data. Since at never passes end, the unsigned
        // subtraction cannot wrap.
        if (end - at < 12)
            return "PNG ends inside a chunk";
        const std::uint32_t length = Be32(b, at);
        const std::string kind(b.begin() + std::ptrdiff_t(at + 4),
                               b.begin() + std::ptrdiff_t(at + 8));
        // The length comes from the file, so it is bounded before anything uses it. Comparing
        // against the remaining room, not adding length to at, avoids overflow with a huge value.
        if (length > end - at - 12)
            return "PNG chunk " + kind + " runs past the end";
        // The CRC covers the type and the data but not the length field. It is checked before the
        // contents, so an edited IHDR with a stale CRC is reported as a CRC fault, whatever field
        // was changed.
        if (Crc32(&b[at + 4], length + 4) != Be32(b, at + 8 + length))
            return "PNG chunk " + kind + " has a wrong CRC";
        const std::size_t data = at + 8;
        // Offsets within the IHDR data: width 0, height 4, bit depth 8, colour type 9, compression
        // 10, filter 11, interlace 12.
        if (first) {
            if (kind != "IHDR" || length != 13)
                return "PNG does not start with IHDR";
            if (Be32(b, data) != expected.width || Be32(b, data + 4) != expected.height)
                return "PNG is " + std::to_string(Be32(b, data)) + " x " +
                       std::to_string(Be32(b, data + 4));
            if (b[data + 8] != 8)
                return "PNG bit depth is " + std::to_string(b[data + 8]) + ", not 8";
            if (b[data + 9] != expected.colourType)
                return "PNG colour type is " + std::to_string(b[data + 9]) + ", not " +
                       std::to_string(expected.colourType);
            // Compression and filter have only method 0; interlace may be 0 (none) or 1 (Adam7).
            if (b[data + 10] != 0 || b[data + 11] != 0 || b[data + 12] > 1)
                return "PNG compression, filter or interlace method is unknown";
            first = false;
        } else if (kind == "IHDR") {
            return "PNG has a second IHDR";
        } else if (kind == "tRNS") {
            // tRNS can make pixels transparent even in an RGB image, so checking the colour type
            // alone would not rule transparency out.
            return "PNG has a transparency chunk";
        } else if (kind == "IDAT") {
            // Only the presence of image data is noted; the compressed stream is not unpacked.
            sawData = true;
        }
        // Skips the data and its CRC. Each pass moves forward by at least 12 bytes or returns, so
        // the loop ends even without an IEND.
        at = data + length + 4;
        if (kind == "IEND") {
            if (!sawData)
                return "PNG has no image data";
            return at == end ? "" : "bytes follow the PNG's IEND";
        }
    }
}

// The fields stand in the order of the 16-byte directory record, which the braced initialisation
// in ReadIcoDirectory relies on. The offset counts from the start of the file.
struct IcoEntry
{
    unsigned width, height, colours, reserved, planes, bitCount;
    std::uint32_t bytes, offset;
};

// Reads the 6-byte header and the directory, checking that every image lies inside the file
// and that no two overlap.
std::string ReadIcoDirectory(const Bytes& b, std::vector<IcoEntry>& entries)
{
    // The size test guards the reads after it. Type 1 means icon; cursors use the same layout with
    // type 2.
    if (b.size() < 6 || Le16(b, 0) != 0 || Le16(b, 2) != 1)
        return "not an icon file (reserved 0, type 1)";
    const std::size_t count = Le16(b, 4);
    if (b.size() < 6 + 16 * count)
        return "icon directory runs past the end";
    // The first image must start right after the directory: at 22 for one entry, at 54 for three.
    // From here on next stays within the file, so the subtraction in the size check below cannot
    // wrap.
    std::size_t next = 6 + 16 * count;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = 6 + 16 * i;
        IcoEntry e{b[at],           b[at + 1],       b[at + 2],       b[at + 3],
                   Le16(b, at + 4), Le16(b, at + 6), Le32(b, at + 8), Le32(b, at + 12)};
        // Images follow the directory back to back, in directory order.
        if (e.offset != next)
            return "icon image " + std::to_string(i) + " is not where the directory says";
        if (e.bytes > b.size() - e.offset)
            return "icon image " + std::to_string(i) + " runs past the end";
        next = e.offset + e.bytes;
        // Entries are added as they pass, so after a fault the vector may be partly filled and
        // callers must look at the result first.
        entries.push_back(e);
    }
    // A directory of zero entries can pass here; the callers compare the count with what they
    // expect.
    return next == b.size() ? "" : "bytes follow the last icon image";
}

// One entry, directory record 0 x 0 with 32 bits per pixel and one plane, holding a PNG of
// 399 x 240 pixels, 8-bit RGB without alpha.
std::string CheckWindowIcon(const Bytes& b)
{
    std::vector<IcoEntry> entries;
    if (auto fault = ReadIcoDirectory(b, entries); !fault.empty())
        return fault;
    if (entries.size() != 1)
        return "window icon has " + std::to_string(entries.size()) + " images, not 1";
    const IcoEntry& e = entries[0];
    // Each dimension has a single byte in the record, which cannot hold 399. The true size is
    // therefore checked in the PNG's own header.
    if (e.width != 0 || e.height != 0)
        return "window icon's directory record is not 0 x 0";
    if (e.planes != 1 || e.bitCount != 32 || e.colours != 0 || e.reserved != 0)
        return "window icon's directory record is not 1 plane, 32 bits, no palette";
    // ReadIcoDirectory has already shown that this range lies inside the file, as CheckPng needs.
    return CheckPng(b, e.offset, e.offset + e.bytes, {399, 240, 2});
}

// Three entries of 16, 32 and 48 pixels, each an uncompressed 32-bit DIB whose alpha channel
// is used (some pixels transparent, some opaque) and whose AND mask marks exactly the fully
// transparent pixels.
std::string CheckMainIcon(const Bytes& b)
{
    std::vector<IcoEntry> entries;
    if (auto fault = ReadIcoDirectory(b, entries); !fault.empty())
        return fault;
    // The order matters: entry i is compared with size i, so the same three images in another
    // order would fail.
    const std::array<unsigned, 3> sizes = {16, 32, 48};
    if (entries.size() != sizes.size())
        return "MAINICON has " + std::to_string(entries.size()) + " images, not 3";
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const IcoEntry& e = entries[i];
        const unsigned n = sizes[i];
        const std::string name = "MAINICON image " + std::to_string(n);
        if (e.width != n || e.height != n)
            return name + ": directory record is " + std::to_string(e.width) + " x " +
                   std::to_string(e.height);
        if (e.planes != 1 || e.bitCount != 32 || e.colours != 0 || e.reserved != 0)
            return name + ": directory record is not 1 plane, 32 bits, no palette";
        // The mask has one bit per pixel and its rows are padded to 32 bits: 4 bytes for 16 and 32
        // pixels, 8 for 48, where 79 / 32 gives 2 words.
        const std::size_t maskStride = (n + 31) / 32 * 4;
        const std::size_t pixelBytes = std::size_t(n) * n * 4;
        // For 16 pixels this is 40 + 1024 + 64 = 1128 bytes. The exact match also keeps all later
        // header, pixel and mask reads inside the entry.
        if (e.bytes != 40 + pixelBytes + maskStride * n)
            return name + ": " + std::to_string(e.bytes) + " bytes, not a 32-bit DIB with mask";
        const std::size_t h = e.offset;
        // Tested ahead of the header size so that a PNG gets its own message instead of a missing
        // bitmap header.
        if (b[h] == 0x89 && b[h + 1] == 'P')
            return name + ": is a PNG, not a bitmap";
        if (Le32(b, h) != 40)
            return name + ": no BITMAPINFOHEADER";
        // An icon's bitmap header counts the colour rows and the mask rows together, so the
        // 16-pixel image states a height of 32.
        if (Le32(b, h + 4) != n || Le32(b, h + 8) != 2 * n)
            return name + ": bitmap header is not " + std::to_string(n) + " x 2*" +
                   std::to_string(n);
        if (Le16(b, h + 12) != 1 || Le16(b, h + 14) != 32)
            return name + ": bitmap is not 1 plane of 32 bits";
        if (Le32(b, h + 16) != 0)
            return name + ": bitmap is compressed";
        if (Le32(b, h + 32) != 0)
            return name + ": bitmap has a palette";

        const std::size_t pixels = h + 40;
        // The mask follows the pixels directly. Both store their rows in the same order, so one
        // row number addresses both without flipping; the row in a fault message counts in file
        // order.
        const std::size_t mask = pixels + pixelBytes;
        unsigned transparent = 0;
        unsigned opaque = 0;
        for (unsigned row = 0; row < n; ++row) {
            for (unsigned x = 0; x < n; ++x) {
                // Each pixel is four bytes with alpha last. In the 16-pixel image, row 1, column 2
                // has its alpha at (16 + 2) * 4 + 3 = 75 from the first pixel.
                const std::uint8_t alpha = b[pixels + (row * n + x) * 4 + 3];
                // The leftmost pixel is the highest bit of a byte: column 10 is bit 0x20 of the
                // row's second byte.
                const bool masked = b[mask + row * maskStride + x / 8] & (0x80 >> (x % 8));
                // Only alpha 0 may be masked. A half-transparent pixel, say alpha 128, must have
                // its mask bit clear.
                if (masked != (alpha == 0))
                    return name + ": AND mask disagrees with alpha at row " + std::to_string(row) +
                           ", column " + std::to_string(x);
                transparent += alpha == 0;
                opaque += alpha == 255;
            }
        }
        // Partly transparent pixels count towards neither total, so they cannot stand in for the
        // fully transparent or fully opaque ones required here.
        if (transparent == 0 || opaque == 0)
            return name + ": alpha channel is unused";
    }
    return "";
}

// Where the window icon's IHDR lies: its PNG follows the one directory record, and IHDR follows
// the PNG signature.
struct WindowIconLayout
{
    // 22 is the 6-byte header plus one 16-byte record. The IHDR data then starts at 38, after the
    // signature and the chunk's length and type, and its CRC at 51. These hold only for a file
    // with a single entry.
    static constexpr std::size_t kPng = 22;
    static constexpr std::size_t kIhdrData = kPng + 8 + 8;
    static constexpr std::size_t kIhdrCrc = kIhdrData + 13;
};

// Has to run after the IHDR fields are edited; otherwise CheckPng stops at the CRC and the fault
// under test is never reached. It starts 4 bytes before the data because the CRC includes the
// chunk type.
void FixIhdrCrc(Bytes& b)
{
    PutBe32(b, WindowIconLayout::kIhdrCrc, Crc32(&b[WindowIconLayout::kIhdrData - 4], 13 + 4));
}

TEST(WindowIcon, HoldsOne399By240RgbPngUnderA0By0Record)
{
    const Bytes icon = ReadFile(kResources / "window.ico");
    ASSERT_FALSE(icon.empty());
    EXPECT_EQ(CheckWindowIcon(icon), "");
}

// Qt's resources carry the window icon's PNG on its own; it must be the very bytes of the entry.
TEST(WindowIcon, PngFileIsTheIconsOnlyEntry)
{
    const Bytes icon = ReadFile(kResources / "window.ico");
    const Bytes png = ReadFile(kResources / "window.png");
    // The offset field occupies bytes 18 to 21, so 22 bytes are needed before it can be read.
    ASSERT_GE(icon.size(), 22u);
    ASSERT_EQ(Le32(icon, 18), 22u); // the entry follows the one directory record
    // With both end iterators given, a difference in length counts as a mismatch too, so neither
    // file may be a prefix of the other.
    EXPECT_TRUE(std::equal(png.begin(), png.end(), icon.begin() + 22, icon.end()))
        << "window.png differs from window.ico's PNG entry; run scripts/make-icons";
}

TEST(MainIcon, Holds16And32And48PixelBitmapsWithAlpha)
{
    const Bytes icon = ReadFile(kResources / "mainicon.ico");
    ASSERT_FALSE(icon.empty());
    EXPECT_EQ(CheckMainIcon(icon), "");
}

TEST(DesktopIcons, EveryHicolorSizeIsASquareRgbaPng)
{
    for (std::uint32_t size : {16u, 24u, 32u, 48u, 64u, 128u, 256u}) {
        const std::string dir = std::to_string(size) + "x" + std::to_string(size);
        // A missing file comes back empty and is reported as having no PNG signature. The loop
        // goes on after a failure, so one run shows all faulty sizes.
        const Bytes png =
            ReadFile(kResources / "icons" / "hicolor" / dir / "apps" / "br.com.lumetra.Cfop.png");
        EXPECT_EQ(CheckPng(png, 0, png.size(), {size, size, 6}), "") << dir;
    }
}

// A way to damage a good file, and the fault the checker must report for it.
struct Damage
{
    const char* name;
    const char* fault;
    void (*apply)(Bytes&);
};

TEST(WindowIcon, CheckRejectsDamagedCopies)
{
    const Bytes good = ReadFile(kResources / "window.ico");
    // Without a passing original, a rejected copy would prove nothing about the damage done to it.
    ASSERT_EQ(CheckWindowIcon(good), "");
    // Offsets in the single record: width 6, planes 10, bits 12, byte count 14; the entry count is
    // at 4. Counting two entries moves the expected first image from 22 to 38, so the unchanged
    // offset of 22 is what gets reported.
    const Damage damages[] = {
        {"two entries counted", "not where the directory says", [](Bytes& b) { b[4] = 2; }},
        {"record says 255 wide", "not 0 x 0", [](Bytes& b) { b[6] = 255; }},
        {"record says 24 bits", "not 1 plane, 32 bits", [](Bytes& b) { b[12] = 24; }},
        {"record says 0 planes", "not 1 plane, 32 bits", [](Bytes& b) { b[10] = 0; }},
        {"byte count one short", "bytes follow the last icon image", [](Bytes& b) { b[14] -= 1; }},
        {"truncated", "runs past the end", [](Bytes& b) { b.pop_back(); }},
        {"400 pixels wide", "PNG is 400 x 240",
         [](Bytes& b) {
             PutBe32(b, WindowIconLayout::kIhdrData, 400);
             FixIhdrCrc(b);
         }},
        {"colour type 6 (alpha)", "colour type is 6, not 2",
         [](Bytes& b) {
             b[WindowIconLayout::kIhdrData + 9] = 6;
             FixIhdrCrc(b);
         }},
        {"16 bits per channel", "bit depth is 16",
         [](Bytes& b) {
             b[WindowIconLayout::kIhdrData + 8] = 16;
             FixIhdrCrc(b);
         }},
        {"IHDR CRC wrong", "wrong CRC", [](Bytes& b) { b[WindowIconLayout::kIhdrCrc] ^= 1; }},
        {"transparency chunk added", "transparency chunk",
         [](Bytes& b) {
             // A tRNS chunk naming the background colour, right after IHDR.
             Bytes chunk = {0, 0, 0, 6, 't', 'R', 'N', 'S', 0, 0x1f, 0, 0x5f, 0, 0x8b, 0, 0, 0, 0};
             // The six data bytes are three 16-bit samples. The CRC, at 14, covers the 10 bytes of
             // type and data and is filled in so that the chunk is rejected for its kind, not its
             // checksum.
             PutBe32(chunk, 14, Crc32(&chunk[4], 10));
             b.insert(b.begin() + WindowIconLayout::kIhdrCrc + 4, chunk.begin(), chunk.end());
             // The directory's byte count must grow with the 18 inserted bytes, or
             // ReadIcoDirectory would report trailing bytes before the PNG is looked at.
             PutLe32(b, 14, std::uint32_t(b.size() - WindowIconLayout::kPng));
         }},
    };
    for (const Damage& damage : damages) {
        Bytes copy = good;
        damage.apply(copy);
        const std::string fault = CheckWindowIcon(copy);
        // An undetected damage gives an empty fault, in which the expected text is not found, so
        // that fails as well.
        EXPECT_NE(fault.find(damage.fault), std::string::npos)
            << damage.name << ": reported \"" << fault << "\"";
    }
}

TEST(MainIcon, CheckRejectsDamagedCopies)
{
    const Bytes good = ReadFile(kResources / "mainicon.ico");
    ASSERT_EQ(CheckMainIcon(good), "");
    // Records start at 6, 22 and 38, and Le32(b, 6 + 12) fetches where the first image begins, 54
    // in a good file. Numbers in the directory faults are indexes from 0, so "icon image 1" is the
    // 32-pixel one, whereas the bitmap faults name the pixel size.
    const Damage damages[] = {
        {"two images counted", "not where the directory says", [](Bytes& b) { b[4] = 2; }},
        {"second record says 16 wide", "image 32: directory record is 16 x 32",
         [](Bytes& b) { b[6 + 16] = 16; }},
        {"first record says 24 bits", "image 16: directory record is not 1 plane, 32 bits",
         [](Bytes& b) { b[6 + 6] = 24; }},
        {"first bitmap says 24 bits", "image 16: bitmap is not 1 plane of 32 bits",
         [](Bytes& b) { b[Le32(b, 6 + 12) + 14] = 24; }},
        {"first bitmap compressed", "image 16: bitmap is compressed",
         [](Bytes& b) { b[Le32(b, 6 + 12) + 16] = 3; }},
        {"first bitmap one row short", "image 16: bitmap header is not 16 x 2*16",
         [](Bytes& b) { b[Le32(b, 6 + 12) + 8] = 31; }},
        {"first image a PNG", "image 16: is a PNG",
         [](Bytes& b) {
             // Only the first 8 bytes are overwritten; the entry keeps its length, so the size
             // check passes and the PNG test is reached.
             std::copy(kPngSignature.begin(), kPngSignature.end(),
                       b.begin() + std::ptrdiff_t(Le32(b, 6 + 12)));
         }},
        {"mask bit flipped", "image 16: AND mask disagrees with alpha",
         [](Bytes& b) {
             const std::size_t mask = Le32(b, 6 + 12) + 40 + 16 * 16 * 4;
             // Row 7 with a stride of 4, bit 0x01 of the first byte: column 7. Flipping the bit
             // makes it disagree with alpha whichever value it had.
             b[mask + 4 * 7] ^= 0x01;
         }},
        {"all opaque", "image 16: alpha channel is unused",
         [](Bytes& b) {
             // Alpha and mask are changed together. Setting alpha alone would trip the mask
             // comparison at the first formerly transparent pixel, and the check for unused alpha
             // would not be exercised.
             for (std::size_t entry = 0; entry < 3; ++entry) {
                 const std::size_t n = std::array<std::size_t, 3>{16, 32, 48}[entry];
                 const std::size_t pixels = Le32(b, 6 + 16 * entry + 12) + 40;
                 for (std::size_t i = 0; i < n * n; ++i)
                     b[pixels + i * 4 + 3] = 255;
                 // Clears the whole mask with the same stride formula as CheckMainIcon: 64, 128
                 // and 384 bytes for the three sizes.
                 std::fill_n(b.begin() + std::ptrdiff_t(pixels + n * n * 4), (n + 31) / 32 * 4 * n,
                             std::uint8_t(0));
             }
         }},
        {"image offset moved", "icon image 1 is not where the directory says",
         [](Bytes& b) { b[6 + 16 + 12] += 4; }},
    };
    for (const Damage& damage : damages) {
        Bytes copy = good;
        damage.apply(copy);
        const std::string fault = CheckMainIcon(copy);
        EXPECT_NE(fault.find(damage.fault), std::string::npos)
            << damage.name << ": reported \"" << fault << "\"";
    }
}

} // namespace
