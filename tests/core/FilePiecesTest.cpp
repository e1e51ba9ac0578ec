/*
 * Tests the piecewise file helpers. Reading hands over the whole file, in order, in non-empty
 * pieces of at most 65536 bytes, and a missing file fails with the same message as a whole read.
 * Writing pieces replaces the file with them joined, and a failed write leaves no temporary file.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "fixtures/ErrorOf.h"
#include "fixtures/TempFolder.h"
#include "platform/core/Errors.h"
#include "platform/core/Files.h"

namespace {

// A fixed byte sequence of length n that changes from byte to byte, so a piece that is lost,
// repeated or out of order changes the joined text.
std::string Pattern(std::size_t n) {
  std::string s(n, '\0');
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(i * 7 + i / 251);
  return s;
}

}  // namespace

TEST(FilePieces, ReadingInPiecesGivesTheWholeFileInOrder) {
  TTempFolder dir;
  // Sizes: empty, where any call at all would bring an empty piece and fail; one byte; exactly one
  // piece's limit; and enough for several pieces.
  for (std::size_t size : {0, 1, 65536, 200001}) {
    const std::string content = Pattern(size);
    const std::string path = dir.WriteFile("f.bin", content);
    std::string joined;
    std::size_t largest = 0;
    ReadFileInPieces(path, [&](std::string_view piece) {
      EXPECT_FALSE(piece.empty());
      largest = std::max(largest, piece.size());
      joined += piece;
    });
    EXPECT_EQ(joined, content) << size;
    EXPECT_LE(largest, 65536u);
  }
  const std::string missing = dir / "none.bin";
  EXPECT_EQ(ErrorOf<EInOutError>([&] { ReadFileInPieces(missing, [](std::string_view) {}); }),
            ErrorOf<EInOutError>([&] { ReadWholeFile(missing); }));
  EXPECT_NE(ErrorOf<EInOutError>([&] { ReadWholeFile(missing); }), "");
}

TEST(FilePieces, WritingPiecesReplacesTheFileWithThemJoined) {
  TTempFolder dir;
  const std::string path = dir.WriteFile("f.bin", "old content");
  const std::string big = Pattern(100000);
  WriteFileAtomicPieces(path, {"ab", "", big, "z"});
  EXPECT_EQ(ReadWholeFile(path), "ab" + big + "z");
  WriteFileAtomicPieces(path, {});
  EXPECT_EQ(ReadWholeFile(path), "");
  EXPECT_THROW(WriteFileAtomicPieces(dir / "no/such/f.bin", {"x"}), EInOutError);
  EXPECT_FALSE(FileExists(dir / "no/such/f.bin.tmp~"));
}
