/*
 * Drives the emulated DOS call interface the way a program would: registers are loaded, interrupt
 * 21h is called, and the results are read back from the registers and from emulated memory. Paths
 * and buffers reach a call as segment and offset pairs into the memory owned by the fixture's
 * DosInterrupt. A failed function sets the carry flag and leaves an error number in AX. Directory
 * searches keep their state in the current transfer area, so that area has to be set before
 * function 4Eh and has to be the same block again for 4Fh. The first few tests check the register
 * image and the memory blocks on their own.
 */
#include "platform/dos/dos_interrupt.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/basic/basic_error.h"
#include "platform/dos/dos_names.h"
#include "support/in_temp_directory.h"
#include "support/own_file_system.h"

namespace stabcrit::platform {
namespace {

namespace fs = std::filesystem;

// Each case works in a fresh temporary directory as its current directory.
class DosInterruptOnHost : public stabcrit::testing::InTempDirectory {
 protected:
  static void touch(const std::string& name, const std::string& bytes = "x") { writeFile(name, bytes); }

  // Calls function `ah` with the other registers as given.
  RegisterImage call(std::uint8_t ah, RegisterImage registers = {}) {
    // The function number goes into AH and the caller's AL is kept: ah 0x1A with AL 0 gives AX
    // 0x1A00. The image is passed by value, so the caller's own registers stay as they were and
    // results are seen only in the returned copy.
    registers[RegisterImage::AX] = static_cast<std::uint16_t>(ah << 8 | registers.low(RegisterImage::AX));
    dos.call(0x21, registers);
    return registers;
  }
  // DS:reg pointing at a text placed in the string space.
  void pointAt(RegisterImage& registers, RegisterImage::Cell offsetRegister, const std::string& text) {
    // Strings are placed over one another in the same space, so an address set here holds its text
    // only until the next pointAt.
    FarAddress at = dos.memory().placeString(text);
    registers[RegisterImage::DS] = at.segment;
    registers[offsetRegister] = at.offset;
  }
  void setTransferArea(FarAddress at) {
    RegisterImage r;
    r[RegisterImage::DS] = at.segment;
    r[RegisterImage::DX] = at.offset;
    call(0x1A, r);
  }

  struct Found {
    std::string name;
    int attribute;
    std::uint32_t size;
  };
  // Every entry of a find-first/find-next search over the block.
  std::vector<Found> search(const std::string& pattern, int mask, FarAddress block, int* endCode = nullptr) {
    // Function 4Eh writes its first entry straight into the transfer area, so the block must be in
    // place before the call.
    setTransferArea(block);
    RegisterImage r;
    r[RegisterImage::CX] = static_cast<std::uint16_t>(mask);
    pointAt(r, RegisterImage::DX, pattern + '\0');
    r = call(0x4E, r);
    std::vector<Found> found;
    // Each successful call leaves one entry in the block, and the next call overwrites it, so the
    // entry is copied out before 4Fh is issued.
    while (!r.carry()) {
      EXPECT_EQ(r[RegisterImage::AX], 0);
      const DosMemory& m = dos.memory();
      // The size is stored low byte first. The two low bytes are combined, which is enough for the
      // few bytes these files hold, and the casts keep a byte above 127 from being sign-extended.
      std::string size = m.read(block.plus(find_data::FileSize), 4);
      found.push_back(
          {m.readString(block.plus(find_data::Name), find_data::NameBytes), m.peek(block.plus(find_data::Attribute)),
           static_cast<std::uint32_t>(static_cast<std::uint8_t>(size[0]) | static_cast<std::uint8_t>(size[1]) << 8)});
      r = call(0x4F);
    }
    // The loop ends on a failed call, so AX now holds its error number: from 4Eh if nothing was
    // found at all, otherwise from the last 4Fh.
    if (endCode) *endCode = r[RegisterImage::AX];
    return found;
  }

  // A search of the current directory, which holds only locked.dat, which
  // cannot be written: an ordinary file marked read-only.
  void expectTheLockedFileReadOnly() {
    FarAddress block = dos.memory().reserve(find_data::Size);
    // 63 sets all six low attribute bits, so neither a hidden nor a directory attribute can keep
    // an entry out of the result.
    std::vector<Found> found = search("*.DAT", 63, block);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].name, "LOCKED.DAT");
    // Archive (32) and read-only (1) together give 33; an extra bit such as hidden or directory
    // would fail the comparison.
    EXPECT_EQ(found[0].attribute, 32 | 1);
  }

  // GoogleTest builds a new fixture for each test, so memory blocks and the transfer address last
  // for one test and carry over between its calls.
  DosInterrupt dos;
};

// Cell 0 holds the flags and can be read but not set, so it is missing from the second loop.
// ADD_FAILURE is reached only when the expected exception was not thrown.
TEST(RegisterImage, CellsOutsideTheirRangeAreAnIllegalFunctionCall) {
  RegisterImage image;
  for (int cell : {0, 10, -1}) {
    try {
      image.set(cell, 1);
      ADD_FAILURE() << "set cell " << cell;
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), error::IllegalFunctionCall) << "set cell " << cell;
    }
  }
  for (int cell : {10, -1}) {
    try {
      image.get(cell);
      ADD_FAILURE() << "read cell " << cell;
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), error::IllegalFunctionCall) << "read cell " << cell;
    }
  }
  EXPECT_EQ(image.get(0), 0);  // the flags may be read
}

// A cell takes -32768 to 65535 and reads back unsigned, so -1 becomes 0xFFFF and -32768 becomes
// 0x8000. The values 65536 and -32769 are the first ones outside at either end and raise Overflow,
// not IllegalFunctionCall.
TEST(RegisterImage, CellsHoldSixteenBitsSignedOrNot) {
  RegisterImage image;
  image.set(RegisterImage::AX, -1);
  EXPECT_EQ(image.get(RegisterImage::AX), 0xFFFF);
  image.set(RegisterImage::ES, 65535);
  EXPECT_EQ(image.get(RegisterImage::ES), 0xFFFF);
  image.set(RegisterImage::DX, -32768);
  EXPECT_EQ(image.get(RegisterImage::DX), 0x8000);
  for (long value : {65536L, -32769L}) {
    try {
      image.set(RegisterImage::BX, value);
      ADD_FAILURE() << value;
    } catch (const BasicError& e) {
      EXPECT_EQ(e.number(), error::Overflow) << value;
    }
  }
}

TEST(DosMemory, BlocksKeepTheirPlaceAndTheirBytesAndAreReusedOnceReleased) {
  DosMemory memory;
  FarAddress a = memory.reserve(43, ' ');
  FarAddress b = memory.reserve(10, 'b');
  EXPECT_NE(a, b);
  EXPECT_EQ(a.offset, 0);
  // The blocks may not overlap: b starts at or after the 43rd byte behind the start of a.
  EXPECT_GE(b.linear(), a.linear() + 43);
  EXPECT_EQ(memory.read(a, 43), std::string(43, ' '));
  memory.write(a.plus(30), "DATA1.DAT");
  EXPECT_EQ(memory.peek(FarAddress{a.segment, 30}), 'D');
  // A segment step is 16 bytes, so offset 30 in one segment is offset 30 - 16 = 14 in the next.
  EXPECT_EQ(memory.peek(FarAddress{static_cast<std::uint16_t>(a.segment + 1), 14}), 'D');  // the same byte
  EXPECT_EQ(memory.read(b, 10), std::string(10, 'b'));

  memory.release(a);
  EXPECT_EQ(memory.peek(a.plus(30)), 0);  // no longer the program's
  // The released 43 bytes have room for 16, so the new block starts at the old address.
  EXPECT_EQ(memory.reserve(16), a);
  EXPECT_EQ(memory.peek(FarAddress{0, 0}), 0);
}

// A block's size is exact, without rounding up to a 16-byte paragraph: five bytes into a block of
// four are refused, as is an address in no block. The error is an InternalError, not a BasicError.
TEST(DosMemory, AWriteOutsideTheBlocksIsRefused) {
  DosMemory memory;
  FarAddress a = memory.reserve(4);
  EXPECT_TRUE(memory.holds(a, 4));
  EXPECT_FALSE(memory.holds(a, 5));
  EXPECT_THROW(memory.write(a, "12345"), InternalError);
  EXPECT_THROW(memory.write(FarAddress{0x9000, 0}, "1"), InternalError);
}

TEST(DosMemory, AStringPlacedByAddressEndsInANul) {
  DosMemory memory;
  FarAddress at = memory.placeString("LONG TEXT");
  at = memory.placeString("AB");
  EXPECT_EQ(memory.readString(at, 100), "AB");
  // The second text overlays the first, "LONG TEXT", and writes just A, B and the NUL, so the G in
  // fourth place survives. The explicit length 4 is needed because the expected string contains a
  // NUL.
  EXPECT_EQ(memory.read(at, 4), std::string("AB\0G", 4));
}

TEST_F(DosInterruptOnHost, TheCurrentDriveIsC) {
  RegisterImage r = call(0x19);
  // Function 19h counts drives from A = 0, so C is 2. Function 47h and the find block count from A
  // = 1 instead.
  EXPECT_EQ(r.low(RegisterImage::AX), 2);
  r[RegisterImage::DX] = 0;  // select A: the host has no such drive
  r = call(0x0E, r);
  EXPECT_EQ(call(0x19).low(RegisterImage::AX), 2);
}

TEST_F(DosInterruptOnHost, TheCurrentDirectoryComesWholeWithoutDriveAndLeadingBackslash) {
  // Deeper than DOS's 64 characters, with names that need aliases.
  fs::path deep = directory();
  // Each level adds a separator and 18 characters, so eight levels alone make 152, well past 64.
  for (int level = 1; level <= 8; ++level) deep /= "directory number " + std::to_string(level);
  deep /= "lower";
  fs::create_directories(deep);
  fs::current_path(deep);
  const std::string expected = dosDirectoryOf(deep);
  ASSERT_GT(expected.size(), 64u);

  // The 'z' filling makes the end of the write visible: the byte after the terminating NUL must
  // still be a 'z'.
  FarAddress buffer = dos.memory().reserve(1000, 'z');
  RegisterImage r;
  r[RegisterImage::DS] = buffer.segment;
  r[RegisterImage::SI] = buffer.offset;
  r = call(0x47, r);
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(dos.memory().read(buffer, expected.size() + 2), expected + '\0' + 'z');
  EXPECT_NE(expected.front(), '\\');
  EXPECT_TRUE(expected.ends_with("\\lower")) << expected;
  EXPECT_EQ(resolveDosDirectory("C:\\" + expected), deep);
}

TEST_F(DosInterruptOnHost, TheCurrentDirectoryFailsForAnotherDriveOrABufferTooSmall) {
  // Three bytes cannot hold the path of the temporary directory, so the call must fail with error
  // 8 and leave the buffer untouched instead of writing a shortened path.
  FarAddress small = dos.memory().reserve(3, 'z');
  RegisterImage r;
  r[RegisterImage::DS] = small.segment;
  r[RegisterImage::SI] = small.offset;
  r = call(0x47, r);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r[RegisterImage::AX], 8);
  EXPECT_EQ(dos.memory().read(small, 3), "zzz");

  r = RegisterImage{};
  r[RegisterImage::DX] = 4;  // D:
  r = call(0x47, r);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r[RegisterImage::AX], 15);
}

TEST_F(DosInterruptOnHost, ChangeDirectoryFollowsDosNamesAndReportsAMissingPath) {
  fs::create_directory("Long Sub Directory");
  RegisterImage r;
  // Without its blanks the directory name begins LONGSU, which with ~1 makes the alias. No NUL is
  // added here, since placeString ends the text with one.
  pointAt(r, RegisterImage::DX, "LONGSU~1");
  r = call(0x3B, r);
  EXPECT_FALSE(r.carry());
  EXPECT_EQ(fs::current_path(), directory() / "Long Sub Directory");

  r = RegisterImage{};
  pointAt(r, RegisterImage::DX, "NOWHERE");
  r = call(0x3B, r);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r[RegisterImage::AX], 3);
  EXPECT_EQ(fs::current_path(), directory() / "Long Sub Directory");
}

TEST_F(DosInterruptOnHost, TheTransferAddressStartsInTheProgramSegmentAndCanBeMoved) {
  RegisterImage r = call(0x2F);
  // A DOS program's default transfer area lies at offset 80h of its program segment.
  EXPECT_EQ(r[RegisterImage::BX], 0x80);
  EXPECT_NE(r[RegisterImage::ES], 0);
  FarAddress block = dos.memory().reserve(find_data::Size);
  setTransferArea(block);
  r = call(0x2F);
  // The extra parentheses are needed because the preprocessor would otherwise split the macro
  // argument at the comma inside the braces.
  EXPECT_EQ((FarAddress{r[RegisterImage::ES], r[RegisterImage::BX]}), block);
  EXPECT_EQ(dos.transferAddress(), block);
}

TEST_F(DosInterruptOnHost, FindFirstAndNextGoThroughTheDirectoryInNameOrderWithDosAttributes) {
  touch("b.dat", "12345");
  touch("A.DAT");
  touch("longername.dat");
  touch(".hidden.dat");
  touch("readme.txt");
  fs::create_directory("sub");
  FarAddress block = dos.memory().reserve(find_data::Size, ' ');

  int end = 0;
  std::vector<Found> all = search("*.*", 63, block, &end);
  std::vector<std::string> names;
  for (const Found& f : all) names.push_back(f.name);
  // The order is that of the DOS names, not of the host names: "b.dat" sorts as B.DAT and
  // ".hidden.dat" as HIDDEN~1.DAT.
  EXPECT_EQ(names, (std::vector<std::string>{".", "..", "A.DAT", "B.DAT", "HIDDEN~1.DAT", "LONGER~1.DAT", "README.TXT",
                                             "SUB"}));
  EXPECT_EQ(end, 18);
  ASSERT_EQ(all.size(), 8u);
  EXPECT_EQ(all[0].attribute, 16);
  EXPECT_EQ(all[3].attribute, 32);
  EXPECT_EQ(all[3].size, 5u);
  // The leading dot of the host name is what gives the entry the hidden bit (2) beside archive
  // (32).
  EXPECT_EQ(all[4].attribute, 32 | 2);
  EXPECT_EQ(all[7].attribute, 16);

  // Without hidden and directory bits in the mask only the ordinary files come.
  names.clear();
  // Each question mark also matches a missing character, so eight of them accept the one-letter
  // name A.DAT.
  for (const Found& f : search("????????.dat", 0, block)) names.push_back(f.name);
  EXPECT_EQ(names, (std::vector<std::string>{"A.DAT", "B.DAT", "LONGER~1.DAT"}));
}

TEST_F(DosInterruptOnHost, AFileWeMayNotWriteIsReadOnly) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write every file";
  touch("locked.dat");
  fs::permissions("locked.dat", fs::perms::owner_read);
  expectTheLockedFileReadOnly();
}

// Root may write a file whatever its permissions, but not on a read-only disk.
TEST_F(DosInterruptOnHost, AFileOnAReadOnlyDiskIsReadOnly) {
  stabcrit::testing::inOwnFileSystem(directory() / "disk", "size=64k", [&] {
    // The file has to be created before the remount, as the file system takes no writes
    // afterwards.
    touch("locked.dat");
    stabcrit::testing::remountCurrentReadOnly();
    expectTheLockedFileReadOnly();
  });
}

TEST_F(DosInterruptOnHost, TheFindDataBlockHasDosLayoutAndKeepsTheBytesAfterTheName) {
  touch("ab.dat", std::string(300, 'x'));
  FarAddress block = dos.memory().reserve(find_data::Size, '#');
  setTransferArea(block);
  RegisterImage r;
  r[RegisterImage::CX] = 63;
  pointAt(r, RegisterImage::DX, std::string("AB.DAT") + '\0');
  r = call(0x4E, r);
  ASSERT_FALSE(r.carry());
  const std::string bytes = dos.memory().read(block, find_data::Size);
  EXPECT_EQ(bytes[0], 3);  // drive C, counted from A = 1
  // The pattern is kept in the block as 8 + 3 characters padded with blanks and without the dot.
  EXPECT_EQ(bytes.substr(1, 11), "AB      DAT");
  EXPECT_EQ(bytes[21], 32);
  // 300 is 0x012C, stored as the bytes 2C 01.
  EXPECT_EQ(static_cast<std::uint8_t>(bytes[26]) | static_cast<std::uint8_t>(bytes[27]) << 8, 300);
  // The name field takes 13 bytes: six characters, the NUL, and six bytes that keep their '#'
  // filling.
  EXPECT_EQ(bytes.substr(30), std::string("AB.DAT\0######", 13));
  const int date = static_cast<std::uint8_t>(bytes[24]) | static_cast<std::uint8_t>(bytes[25]) << 8;
  // The top seven bits of a DOS date count the years from 1980.
  EXPECT_GE(date >> 9, 2020 - 1980);  // the file was written just now

  r = call(0x4F);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r[RegisterImage::AX], 18);
}

TEST_F(DosInterruptOnHost, SearchesFailWithDosErrorNumbers) {
  touch("only.txt");
  FarAddress block = dos.memory().reserve(find_data::Size);
  struct Case {
    const char* pattern;
    int code;
  } cases[] = {{"*.DAT", 18}, {"NONE.DAT", 2}, {"NOWHERE\\*.DAT", 3}};
  for (const Case& c : cases) {
    int end = 0;
    EXPECT_TRUE(search(c.pattern, 63, block, &end).empty()) << c.pattern;
    EXPECT_EQ(end, c.code) << c.pattern;
  }
}

TEST_F(DosInterruptOnHost, FindNextEndsWhenTheSearchStateWasOverwritten) {
  touch("a.dat");
  touch("b.dat");
  FarAddress block = dos.memory().reserve(find_data::Size);
  setTransferArea(block);
  RegisterImage r;
  r[RegisterImage::CX] = 63;
  pointAt(r, RegisterImage::DX, std::string("*.DAT") + '\0');
  ASSERT_FALSE(call(0x4E, r).carry());
  // Offset 13 lies in the search state at the front of the block. B.DAT would still match, so
  // error 18 shows that the damaged state was noticed and not followed.
  dos.memory().write(block.plus(13), "\x07");
  r = call(0x4F);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r[RegisterImage::AX], 18);
}

// The number of the next entry does not wrap at 65,536: the search ends
// after the last entry instead of starting over for ever.
TEST_F(DosInterruptOnHost, ASearchOfMoreThan65535EntriesEndsAfterTheLastOne) {
  // Entries are numbered 0 to 65536, one more than 16 bits can count.
  constexpr int Entries = 65537;
  char name[16];
  for (int n = 0; n < Entries; ++n) {
    // Five padded digits make name order equal to numeric order, so N65536.DAT must come last.
    std::snprintf(name, sizeof name, "N%05d.DAT", n);
    const int fd = ::open(name, O_CREAT | O_WRONLY | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << name;
    ::close(fd);
  }
  FarAddress block = dos.memory().reserve(find_data::Size);
  setTransferArea(block);
  RegisterImage r;
  r[RegisterImage::CX] = 63;
  pointAt(r, RegisterImage::DX, std::string("*.DAT") + '\0');
  r = call(0x4E, r);
  int found = 0;
  std::string last;
  // A search that starts over would never end: it is stopped well past the end.
  while (!r.carry() && found <= Entries + 10) {
    ++found;
    last = dos.memory().readString(block.plus(find_data::Name), find_data::NameBytes);
    r = call(0x4F);
  }
  EXPECT_EQ(found, Entries);
  EXPECT_EQ(last, "N65536.DAT");
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r[RegisterImage::AX], 18);
}

TEST_F(DosInterruptOnHost, TwoSearchesInTheirOwnBlocksGoOnIndependently) {
  touch("a.dat");
  touch("b.dat");
  fs::create_directory("sub");
  touch("sub/c.dat");
  touch("sub/d.dat");
  FarAddress outer = dos.memory().reserve(find_data::Size);
  FarAddress inner = dos.memory().reserve(find_data::Size);
  setTransferArea(outer);
  RegisterImage r;
  r[RegisterImage::CX] = 63;
  pointAt(r, RegisterImage::DX, std::string("*.DAT") + '\0');
  ASSERT_FALSE(call(0x4E, r).carry());
  // This search moves the transfer area to its own block and runs to its end while the outer one
  // is still open, so the outer block has to be set again before its next 4Fh.
  EXPECT_EQ(search("SUB\\*.DAT", 63, inner).size(), 2u);
  setTransferArea(outer);
  ASSERT_FALSE(call(0x4F).carry());
  EXPECT_EQ(dos.memory().readString(outer.plus(find_data::Name), 13), "B.DAT");
}

TEST_F(DosInterruptOnHost, OnlyInterrupt21hIsProvidedAndUnknownFunctionsFail) {
  RegisterImage r;
  try {
    // Another interrupt number raises a BASIC error, while an unknown function of interrupt 21h
    // returns normally with carry set and error 1.
    dos.call(0x10, r);
    ADD_FAILURE() << "interrupt 10h";
  } catch (const BasicError& e) {
    EXPECT_EQ(e.number(), error::IllegalFunctionCall);
  }
  r = call(0x30);
  EXPECT_TRUE(r.carry());
  EXPECT_EQ(r[RegisterImage::AX], 1);
}

}  // namespace
}  // namespace stabcrit::platform
