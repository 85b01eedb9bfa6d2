// ReadChunked and WriteChunked: one buffer moved in pieces of at most 32768
// bytes, each piece in full or the whole call gives 0.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <vector>

#include "tests/store_support.h"

using namespace testing_support;

namespace {

constexpr DWORD kCounts[] = {0, 1, 32768, 32769, 3 * 32768 - 1};

// The pieces one call should move for a count.
std::vector<DWORD> PiecesFor(DWORD count) {
    std::vector<DWORD> pieces;
    for (DWORD left = count; left > 0; left -= pieces.back()) pieces.push_back(left > 32768 ? 32768 : left);
    return pieces;
}

std::string Pattern(DWORD count) {
    std::string s(count, '\0');
    for (DWORD i = 0; i < count; ++i) s[i] = static_cast<char>((i * 131 + i / 251) & 0xFF);
    return s;
}

// Both ends of a message-mode pipe: every WriteFile is one message, and a
// read takes at most one message, so the pieces of a call can be seen.
struct MessagePipe {
    HANDLE server = INVALID_HANDLE_VALUE;
    HANDLE client = INVALID_HANDLE_VALUE;
    MessagePipe() {
        static std::atomic<int> counter{0};
        char name[96];
        std::snprintf(name, sizeof name, "\\\\.\\pipe\\tavimel-store-chunks-%lu-%d", GetCurrentProcessId(), ++counter);
        server = CreateNamedPipeA(name, PIPE_ACCESS_DUPLEX, PIPE_TYPE_MESSAGE | PIPE_READMODE_MESSAGE | PIPE_WAIT, 1,
                                  1 << 20, 1 << 20, 0, nullptr);
        client = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        DWORD mode = PIPE_READMODE_MESSAGE;
        SetNamedPipeHandleState(client, &mode, nullptr, nullptr);
    }
    ~MessagePipe() {
        CloseHandle(client);
        CloseHandle(server);
    }
    bool ok() const { return server != INVALID_HANDLE_VALUE && client != INVALID_HANDLE_VALUE; }
    // Sizes of the messages waiting at the client, and their bytes.
    std::vector<DWORD> TakeMessages(std::string& bytes) const {
        std::vector<DWORD> sizes;
        DWORD available = 0;
        std::vector<char> buf(1 << 17);
        while (PeekNamedPipe(client, nullptr, 0, nullptr, &available, nullptr) && available) {
            DWORD n = 0;
            if (!ReadFile(client, buf.data(), static_cast<DWORD>(buf.size()), &n, nullptr)) break;
            sizes.push_back(n);
            bytes.append(buf.data(), n);
        }
        return sizes;
    }
};

}  // namespace

TEST(StoreChunkedIo, WritesInPiecesOfAtMost32768Bytes) {
    for (DWORD count : kCounts) {
        SCOPED_TRACE(std::to_string(count) + " bytes");
        MessagePipe pipe;
        ASSERT_TRUE(pipe.ok());
        const std::string data = Pattern(count);
        EXPECT_EQ(WriteChunked(pipe.server, data.data(), count), count);
        std::string bytes;
        const std::vector<DWORD> pieces = pipe.TakeMessages(bytes);
        if (count) { EXPECT_EQ(pieces, PiecesFor(count)); }
        EXPECT_EQ(bytes, data);
    }
}

TEST(StoreChunkedIo, ReadsInPiecesOfAtMost32768Bytes) {
    for (DWORD count : kCounts) {
        SCOPED_TRACE(std::to_string(count) + " bytes");
        MessagePipe pipe;
        ASSERT_TRUE(pipe.ok());
        const std::string data = Pattern(count);
        DWORD at = 0;
        for (DWORD piece : PiecesFor(count)) {
            DWORD n = 0;
            ASSERT_TRUE(WriteFile(pipe.server, data.data() + at, piece, &n, nullptr));
            at += piece;
        }
        std::string got(count, '\x7F');
        EXPECT_EQ(ReadChunked(pipe.client, got.data(), count), count);
        EXPECT_EQ(got, data);
    }
}

TEST(StoreChunkedIo, PieceThatComesShortFailsTheWholeCall) {
    // Two messages of 20000 bytes: the first 32768-byte piece gets only 20000.
    MessagePipe pipe;
    ASSERT_TRUE(pipe.ok());
    const std::string data = Pattern(40000);
    DWORD n = 0;
    ASSERT_TRUE(WriteFile(pipe.server, data.data(), 20000, &n, nullptr));
    ASSERT_TRUE(WriteFile(pipe.server, data.data() + 20000, 20000, &n, nullptr));
    std::string got(40000, '\0');
    EXPECT_EQ(ReadChunked(pipe.client, got.data(), 40000), 0u);
    // It stopped at once: the second message is still there.
    std::string rest;
    EXPECT_EQ(pipe.TakeMessages(rest), std::vector<DWORD>{20000});
}

TEST(StoreChunkedIo, FileRoundTripAndShortFile) {
    TempDir dir;
    for (DWORD count : kCounts) {
        SCOPED_TRACE(std::to_string(count) + " bytes");
        const std::string path = dir.file("chunks-" + std::to_string(count));
        const std::string data = Pattern(count);
        {
            FileHandle f(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
            ASSERT_TRUE(f);
            EXPECT_EQ(WriteChunked(f.get(), data.data(), count), count);
        }
        EXPECT_EQ(ReadFileBytes(path), data);
        FileHandle f(CreateFileA(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
        ASSERT_TRUE(f);
        std::string got(count + 1, '\x7F');
        EXPECT_EQ(ReadChunked(f.get(), got.data(), count), count);
        EXPECT_EQ(got.substr(0, count), data);
        EXPECT_EQ(SetFilePointer(f.get(), 0, nullptr, FILE_CURRENT), count);
        // One byte more than the file holds.
        SetFilePointer(f.get(), 0, nullptr, FILE_BEGIN);
        EXPECT_EQ(ReadChunked(f.get(), got.data(), count + 1), 0u);
    }
}
