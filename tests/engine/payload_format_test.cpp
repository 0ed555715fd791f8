// The payload format: what the packer writes, the reader reads back exactly, and what the
// reader refuses instead of looping or reading past the block.
#include "engine/PayloadFormat.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// An entry as the test hands it to AppendEntry; RawPayload narrows the data length to int32 for
// that call.
struct TEntryCase {
    std::string Name;
    std::string Data;
    double Date;
};

// Entries are appended back to back with no count or terminator, so an empty vector gives an empty
// string, which the "empty payload" case must still carry through Deflate, Inflate and ParseIndex.
std::string RawPayload(const std::vector<TEntryCase>& entries) {
    std::string raw;
    for (const auto& e : entries)
        Payload::AppendEntry(raw, e.Name, e.Date, e.Data.data(),
                             static_cast<std::int32_t>(e.Data.size()));
    return raw;
}

// Letters that do not repeat in a pattern, so that the entry does not compress away.
std::string ScatteredName(std::size_t length, unsigned seed) {
    std::string s(length, 'a');
    for (auto& c : s) {
        // Each letter comes from bits 16 and up of a linear congruential step, so a given seed
        // yields the same name on every run, and seeds 1 and 2 yield two different names.
        seed = seed * 1103515245u + 12345u;
        c = static_cast<char>('a' + (seed >> 16) % 26);
    }
    return s;
}

struct TRoundTripCase {
    const char* Label;
    std::vector<TEntryCase> Entries;
    bool MustGrow; // inflates to more than five times the compressed size
};

// In "names of 255 bytes", 251 letters plus ".txt" make 255, and so do the 10 bytes of
// "Templates\\" plus 245 letters.
std::vector<TRoundTripCase> RoundTripCases() {
    return {
        {"one entry", {{"License.txt", "Terms of use\r\n", 46000.5}}, false},
        {"empty payload", {}, false},
        {"size 0 in the middle and at the end",
         {{"a.txt", "alpha", 45000.25},
          {"Templates\\Empty.rtf", "", 45001.0},
          {"b.txt", "beta", 45002.0},
          {"Clip Library\\last.txt", "", 45003.75}},
         false},
        {"names of 255 bytes",
         {{ScatteredName(251, 1) + ".txt", "x", 40000.0},
          {"Templates\\" + ScatteredName(245, 2), "yz", 40001.0}},
         false},
        {"inflates far beyond five times",
         {{"Hyphenation.dat", std::string(2'000'000, '\0'), 44000.0},
          {"us.zlx", std::string(300'000, 'a'), 44001.0}},
         true},
    };
}

TEST(PayloadFormat, PackedEntriesComeBackExactly) {
    for (const auto& c : RoundTripCases()) {
        SCOPED_TRACE(c.Label);
        const std::string raw = RawPayload(c.Entries);
        const std::vector<std::uint8_t> packed = Payload::Deflate(raw);
        // Pins the zlib header the packer writes: 0x78 is deflate with a 32K window, and 0x78DA is
        // 31 × 998, as the header check requires.
        ASSERT_GE(packed.size(), 2u);
        EXPECT_EQ(0x78, packed[0]);
        EXPECT_EQ(0xDA, packed[1]);

        std::int32_t size = -1;
        Payload::TInflateTrace trace;
        Payload::TBlock block =
            Payload::Inflate(packed.data(), packed.size(), packed.size() * 5, size, &trace);
        ASSERT_EQ(static_cast<std::int32_t>(raw.size()), size);
        EXPECT_EQ(0, std::memcmp(raw.data(), block.get(), raw.size()));
        // Two million zero bytes compress to far less than a fifth of their size, so the first
        // buffer is too small and Inflate must grow it; the other cases fit at once and take a
        // single call.
        if (c.MustGrow) {
            EXPECT_GT(trace.InflateCalls, 1);
            EXPECT_GT(trace.PeakCapacity, raw.size());
        } else {
            EXPECT_EQ(1, trace.InflateCalls);
        }

        // The index is parsed with the exact size Inflate reported, not the capacity of the block.
        const auto files = Payload::ParseIndex(block.get(), size);
        ASSERT_EQ(c.Entries.size(), files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            const TAttachedFile& f = *files[i];
            EXPECT_EQ(c.Entries[i].Name, f.Name);
            EXPECT_EQ(c.Entries[i].Date, f.Date);
            ASSERT_EQ(static_cast<std::int32_t>(c.Entries[i].Data.size()), f.Size);
            EXPECT_EQ(0, std::memcmp(c.Entries[i].Data.data(), block.get() + f.DataOffset,
                                     c.Entries[i].Data.size()));
            // Entries follow each other with no gap: an empty entry's data offset is where
            // the next entry (or the payload) begins.
            const std::int32_t next = i + 1 < files.size()
                                          ? files[i + 1]->DataOffset - 13 -
                                                static_cast<std::int32_t>(files[i + 1]->Name.size())
                                          : size;
            // The 13 subtracted above is the fixed entry header that RawEntry also writes: one
            // byte of name length, eight of date, four of size. A next entry named "b.txt"
            // therefore starts 18 bytes before its DataOffset. For the last entry, the data must
            // end exactly at size.
            EXPECT_EQ(next, f.DataOffset + f.Size);
        }
    }
}

TEST(PayloadFormat, TinyFirstEstimateStillEndsAtTheExactSize) {
    const std::string raw = RawPayload({{"a", std::string(100'000, 'q'), 1.0}});
    const auto packed = Payload::Deflate(raw);
    std::int32_t size = 0;
    Payload::TInflateTrace trace;
    // A first estimate of 1 forces several growth steps, because 100,000 repeated letters compress
    // to far fewer bytes than they inflate to.
    auto block = Payload::Inflate(packed.data(), packed.size(), 1, size, &trace);
    EXPECT_EQ(static_cast<std::int32_t>(raw.size()), size);
    EXPECT_GT(trace.InflateCalls, 2);
    // Each further call adds the compressed size rounded up to 256.
    const std::size_t step = (packed.size() + 255) / 256 * 256;
    // Growth is linear in one step, not doubling. For a 300-byte stream the step is (300 + 255) /
    // 256 × 256 = 512, and after three calls the capacity is 1 + 2 × 512 = 1025.
    EXPECT_EQ(1 + static_cast<std::size_t>(trace.InflateCalls - 1) * step, trace.PeakCapacity);
}

struct TDamageCase {
    const char* Label;
    std::vector<std::uint8_t> Stream;
};

std::vector<std::uint8_t> Bytes(const std::string& s) {
    return {s.begin(), s.end()};
}

std::string Le32(std::int32_t v) {
    std::string s(4, '\0');
    // The value is copied in host byte order.
    std::memcpy(s.data(), &v, 4);
    return s;
}

// An entry whose fields are given as raw bytes, so that lengths can lie.
std::string RawEntry(const std::string& name, std::int32_t size, const std::string& data) {
    // Layout: the name length as one byte, the name, eight zero bytes in place of the date, the
    // four-byte size, then the data. Nothing checks that size against data.size(), so a case can
    // lie.
    std::string e(1, static_cast<char>(name.size()));
    e += name;
    e += std::string(8, '\0');
    e += Le32(size);
    e += data;
    return e;
}

std::vector<TDamageCase> DamageCases() {
    // This valid two-entry payload is put before several damaged entries, so the damage lies after
    // entries that parse. In "negative size" it comes after the damaged entry, so valid bytes
    // follow it.
    const std::string good = RawPayload(
        {{"mrv.exe", std::string(5000, 'm'), 45000.0}, {"License.txt", "licence text", 45000.0}});
    const auto packed = Payload::Deflate(good);
    // These three damage the compressed stream itself, so Inflate must refuse them. The Pack cases
    // below are valid zlib whose inflated content is a bad index, which ParseIndex must refuse.
    auto flipped = packed;
    flipped[packed.size() / 2] ^= 0x55;
    auto badAdler = packed;
    badAdler.back() ^= 0x01;
    auto badHeader = packed;
    badHeader[1] = 0xDB; // header check no longer a multiple of 31
    auto Pack = [](const std::string& raw) { return Payload::Deflate(raw); };
    // Worked numbers for the cut cases: five 0x04 bytes read as a name length of 4 plus a
    // four-byte name, with no date or size after them. 0x40 promises a 64-byte name, but only five
    // bytes follow. RawEntry("x", 0, "") is 14 bytes, and keeping 11 leaves one byte of the size
    // field.
    return {
        {"no bytes at all", {}},
        {"not a zlib stream", Bytes("This is not a compressed payload at all.")},
        {"broken header check", badHeader},
        {"only the header", {packed.begin(), packed.begin() + 2}},
        {"cut in the middle", {packed.begin(), packed.begin() + packed.size() / 2}},
        {"checksum cut off", {packed.begin(), packed.end() - 4}},
        {"checksum wrong", badAdler},
        {"flipped byte", flipped},
        {"raw deflate data without the zlib wrapper", {packed.begin() + 2, packed.end() - 4}},
        {"header runs past the end", Pack(good + std::string(5, '\x04'))},
        {"name runs past the end", Pack(good + std::string(1, '\x40') + "short")},
        {"size field cut short", Pack(good + RawEntry("x", 0, "").substr(0, 11))},
        {"data runs past the end by one", Pack(RawEntry("x.txt", 4, "abc"))},
        {"huge size", Pack(RawEntry("x.txt", 0x7FFFFFFF, "abc"))},
        {"negative size", Pack(RawEntry("x.txt", -1, "") + good)},
        {"empty name", Pack(RawEntry("", 1, "a"))},
        {"absolute name", Pack(RawEntry("\\Windows\\win.ini", 1, "a"))},
        {"name with a drive", Pack(RawEntry("C:evil.exe", 1, "a"))},
        {"parent folder", Pack(RawEntry("..\\evil.exe", 1, "a"))},
        {"parent folder inside", Pack(RawEntry("Templates\\..\\..\\evil.exe", 1, "a"))},
        {"parent folder with trailing space", Pack(RawEntry("Templates\\.. \\evil.exe", 1, "a"))},
        {"slash", Pack(RawEntry("Templates/../evil.exe", 1, "a"))},
        {"double backslash", Pack(RawEntry("Templates\\\\evil.exe", 1, "a"))},
        {"trailing backslash", Pack(RawEntry("Templates\\", 0, ""))},
        {"wildcard", Pack(RawEntry("Templates\\*", 1, "a"))},
        {"control character", Pack(RawEntry(std::string("a\nb"), 1, "a"))},
        // Windows opens a device for these, whatever the folder and the extension.
        {"device name", Pack(good + RawEntry("CON", 1, "a"))},
        {"device name with an extension", Pack(RawEntry("Templates\\nul.rtf", 1, "a"))},
        {"device name in lower case with two extensions", Pack(RawEntry("aux.tar.gz", 1, "a"))},
        {"device name as a folder", Pack(RawEntry("Clip Library\\LPT1\\a.txt", 1, "a"))},
        {"device name with a blank before the extension", Pack(RawEntry("Prn .txt", 1, "a"))},
        {"device name with a trailing dot", Pack(RawEntry("com9.", 1, "a"))},
        {"numbered device with a superscript digit", Pack(RawEntry("COM\xB9.txt", 1, "a"))},
        // The queues would take the first of two such entries and extraction the last.
        {"names equal when case is ignored",
         Pack(good + RawEntry("templates\\FAX.rtf", 1, "a") +
              RawEntry("Templates\\fax.RTF", 1, "b"))},
        {"accented names equal when case is ignored",
         Pack(RawEntry("Caf\xE9.txt", 1, "a") + RawEntry("CAF\xC9.TXT", 1, "b"))},
    };
}

TEST(PayloadFormat, DamagedPayloadsAreRefusedWithTheSetupMessage) {
    for (const auto& c : DamageCases()) {
        SCOPED_TRACE(c.Label);
        try {
            std::int32_t size = 0;
            // A case passes only when EPayloadDamaged comes out of Inflate or ParseIndex. An
            // exception of any other type is not caught here and fails the test.
            auto block =
                Payload::Inflate(c.Stream.data(), c.Stream.size(), c.Stream.size() * 5, size);
            auto files = Payload::ParseIndex(block.get(), size);
            ADD_FAILURE() << "accepted with " << files.size() << " entries";
        } catch (const EPayloadDamaged& e) {
            // rfind from position 0 returns 0 only when the message begins with the prefix.
            EXPECT_EQ(0, std::string(e.what()).rfind("The setup file is damaged: ", 0)) << e.what();
            EXPECT_NE(std::string::npos, std::string(e.what()).find("download the setup again"));
        }
    }
}

TEST(PayloadFormat, NamesThatStayInTheirFolderAreAccepted) {
    for (const char* name :
         {"mrv.exe", "English (American).dvk", "Templates\\Faxes\\Fax 1.rtf",
          "Clip Library\\a..b.txt", ".profile", "x\\...x",
          // Only the device names themselves are reserved, not names that begin with them.
          "CONSOLE.txt", "Con1.txt", "COM10", "LPT0.txt", "xcom1.txt", "nul_table.dat",
          "Templates\\auxiliary\\a.rtf", "com.txt"}) {
        // A null result means the name is accepted; a non-null result is the reason it is refused.
        EXPECT_EQ(nullptr, Payload::NameProblem(name)) << name;
    }
    // 255 is the most a one-byte name length can state, so 255 letters pass and 256 do not.
    EXPECT_EQ(nullptr, Payload::NameProblem(std::string(255, 'a')));
    EXPECT_NE(nullptr, Payload::NameProblem(std::string(256, 'a')));
}

} // namespace

// The fingerprint is the stream's size and CRC-32: the known CRC of "123456789" pins the
// algorithm (a fingerprint of another kind would still match itself), and any change of a byte,
// of the length or of the fingerprint itself is refused with the setup's message.
TEST(PayloadFormat, TheFingerprintPinsTheStreamByteForByte) {
    const std::string digits = "123456789";
    const auto* d = reinterpret_cast<const std::uint8_t*>(digits.data());
    // The eight bytes are the length 9 followed by the CRC, each four bytes long with the low byte
    // first.
    EXPECT_EQ((std::vector<std::uint8_t>{9, 0, 0, 0, 0x26, 0x39, 0xF4, 0xCB}),
              Payload::Checksum(d, digits.size()));

    const auto stream = Payload::Deflate(RawPayload({{"License.txt", "Terms of use\r\n", 46000.5}}));
    const auto good = Payload::Checksum(stream.data(), stream.size());
    EXPECT_NO_THROW(Payload::CheckChecksum(stream.data(), stream.size(), good.data(), good.size()));

    // Each variant changes one thing from the good pair: one bit of a stream byte, the stream's
    // last byte, the top bit of the fingerprint's last byte, or the fingerprint's length.
    auto changedByte = stream;
    changedByte[changedByte.size() / 2] ^= 0x01;
    const std::vector<std::uint8_t> truncated(stream.begin(), stream.end() - 1);
    auto otherFingerprint = good;
    otherFingerprint[7] ^= 0x80;
    const std::vector<std::uint8_t> shortFingerprint(good.begin(), good.end() - 1);
    struct TCase {
        const char* Label;
        // These references point to the locals above, which outlive the cases array.
        const std::vector<std::uint8_t>& Stream;
        // A pointer and a count, rather than a vector, let the "no fingerprint" case pass null
        // with a count of 0.
        const std::uint8_t* Fingerprint;
        std::size_t FingerprintCount;
    };
    const TCase cases[] = {
        {"a byte of the stream changed", changedByte, good.data(), good.size()},
        {"the stream one byte shorter", truncated, good.data(), good.size()},
        {"the fingerprint changed", stream, otherFingerprint.data(), otherFingerprint.size()},
        {"the fingerprint one byte shorter", stream, shortFingerprint.data(),
         shortFingerprint.size()},
        {"no fingerprint", stream, nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Label);
        try {
            Payload::CheckChecksum(c.Stream.data(), c.Stream.size(), c.Fingerprint,
                                   c.FingerprintCount);
            // Reached only when CheckChecksum returned without throwing.
            ADD_FAILURE() << "accepted";
        } catch (const EPayloadDamaged& e) {
            EXPECT_EQ(0, std::string(e.what()).rfind("The setup file is damaged: ", 0)) << e.what();
        }
    }
}
