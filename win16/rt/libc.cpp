// The few C library functions the program and the C++ library's headers
// call: there is no C library under Windows 3.1 but this.
#include <cstddef>
#include <cstdint>

extern "C" {

// Byte-by-byte memory and string routines, a small number formatter and stubs for locking calls,
// none of which allocate or keep state between calls. Formatting runs in one pass: vsnprintf walks
// the format, takes each argument at the size its length letters name, and sends every character
// through Out, which counts it even when the buffer is full. Numbers go through PutNumber as an
// unsigned magnitude and a separate sign. snprintf only wraps the argument list around that pass.
void* memcpy(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    while (n--) *d++ = *s++;
    return to;
}

void* memmove(void* to, const void* from, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    const auto* s = static_cast<const unsigned char*>(from);
    // Overlapping ranges decide the direction. With the target below the source, copying upwards
    // reads each byte before it is overwritten; otherwise the copy runs from the last byte down.
    // Moving 3 bytes up by one place writes d[2], d[1], d[0], so s[1] and s[2] are read before
    // they change.
    if (d < s) {
        while (n--) *d++ = *s++;
    } else {
        while (n--) d[n] = s[n];
    }
    return to;
}

void* memset(void* to, int c, std::size_t n) {
    auto* d = static_cast<unsigned char*>(to);
    while (n--) *d++ = static_cast<unsigned char>(c);
    return to;
}

int memcmp(const void* a, const void* b, std::size_t n) {
    // Bytes compare as unsigned, so 0x80 ranks above 0x7F even where char is signed.
    const auto* x = static_cast<const unsigned char*>(a);
    const auto* y = static_cast<const unsigned char*>(b);
    for (; n--; ++x, ++y)
        if (*x != *y) return *x < *y ? -1 : 1;
    return 0;
}

void* memchr(const void* p, int c, std::size_t n) {
    const auto* s = static_cast<const unsigned char*>(p);
    for (; n--; ++s)
        if (*s == static_cast<unsigned char>(c)) return const_cast<unsigned char*>(s);
    return nullptr;
}

std::size_t strlen(const char* s) {
    const char* e = s;
    while (*e) ++e;
    return static_cast<std::size_t>(e - s);
}

int strcmp(const char* a, const char* b) {
    for (; *a && *a == *b; ++a, ++b) {
    }
    return static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b);
}

int strncmp(const char* a, const char* b, std::size_t n) {
    // The count is tested before either string is read, so nothing past n characters is touched;
    // running out of count means equal, hence the 0 below.
    for (; n && *a && *a == *b; --n, ++a, ++b) {
    }
    return n ? static_cast<unsigned char>(*a) - static_cast<unsigned char>(*b) : 0;
}

char* strcpy(char* to, const char* from) {
    char* d = to;
    while ((*d++ = *from++)) {
    }
    return to;
}

char* strchr(const char* s, int c) {
    for (;; ++s) {
        // The match is tested before the end, so searching for 0 finds the terminator instead of
        // returning null.
        if (*s == static_cast<char>(c)) return const_cast<char*>(s);
        if (!*s) return nullptr;
    }
}

}  // extern "C"

// Formatting: %d %i %u %x %X %s %c and %%, with a width, the 0 flag and the
// l and ll lengths; what the program writes into its INI file and names.
#include <cstdarg>

namespace {

struct Out {
    char* at;
    std::size_t room;  // bytes left, the terminating NUL's included
    std::size_t length = 0;
    // Stores only while a place for the NUL remains, but counts regardless. With room 4, indexes 0
    // to 2 are written; with room 0 nothing is.
    void Put(char c) {
        if (length + 1 < room) at[length] = c;
        ++length;
    }
};

void PutNumber(Out& out, unsigned long long value, bool negative, unsigned base, bool upper, int width, char pad) {
    // A 64-bit value has at most 20 decimal digits, so 24 places are enough for bases 10 and 16.
    char digits[24];
    int n = 0;
    // Digits come out lowest first and are sent in reverse at the end. Testing after the first
    // round makes 0 print as one digit.
    do {
        const unsigned d = static_cast<unsigned>(value % base);
        digits[n++] = static_cast<char>(d < 10 ? '0' + d : (upper ? 'A' : 'a') + d - 10);
        value /= base;
    } while (value);
    const int length = n + (negative ? 1 : 0);
    // The sign goes before zero padding but after blanks: -5 in width 4 gives "-005" or "  -5".
    if (negative && pad == '0') out.Put('-');
    for (int i = length; i < width; ++i) out.Put(pad);
    if (negative && pad != '0') out.Put('-');
    while (n) out.Put(digits[--n]);
}

}  // namespace

extern "C" int vsnprintf(char* buffer, std::size_t size, const char* format, va_list args) {
    Out out{buffer, size};
    for (const char* f = format; *f; ++f) {
        if (*f != '%') {
            out.Put(*f);
            continue;
        }
        ++f;
        char pad = ' ';
        if (*f == '0') {
            pad = '0';
            ++f;
        }
        int width = 0;
        while (*f >= '0' && *f <= '9') width = width * 10 + (*f++ - '0');
        int longs = 0;
        while (*f == 'l') {
            ++longs;
            ++f;
        }
        switch (*f) {
        case 'd':
        case 'i': {
            const long long v = longs == 2 ? va_arg(args, long long) : longs ? va_arg(args, long) : va_arg(args, int);
            // Negating in unsigned arithmetic also gives the right magnitude for the lowest long
            // long, which has no positive counterpart.
            PutNumber(out, v < 0 ? 0ull - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v), v < 0,
                      10, false, width, pad);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            const unsigned long long v = longs == 2 ? va_arg(args, unsigned long long)
                                         : longs    ? va_arg(args, unsigned long)
                                                    : va_arg(args, unsigned);
            PutNumber(out, v, false, *f == 'u' ? 10 : 16, *f == 'X', width, pad);
            break;
        }
        case 's':
            for (const char* s = va_arg(args, const char*); *s; ++s) out.Put(*s);
            break;
        case 'c':
            out.Put(static_cast<char>(va_arg(args, int)));
            break;
        case '%':
            out.Put('%');
            break;
        default:
            return -1;
        }
    }
    // The NUL goes after the text, or into the last byte when the text was cut. "hello" with size
    // 4 leaves "hel" and returns 5, the length the full text needs. Size 0 leaves the buffer
    // untouched.
    if (size) buffer[out.length < size ? out.length : size - 1] = '\0';
    return static_cast<int>(out.length);
}

extern "C" int snprintf(char* buffer, std::size_t size, const char* format, ...) {
    va_list args;
    va_start(args, format);
    const int n = vsnprintf(buffer, size, format, args);
    va_end(args);
    return n;
}

extern "C" long long llabs(long long v) { return v < 0 ? -v : v; }

extern "C" double trunc(double x) {
    // Every double of 2^52 or more is whole already.
    if (!(x > -4503599627370496.0 && x < 4503599627370496.0)) return x;
    return static_cast<double>(static_cast<long long>(x));
}

// One thread: the unwinder's locks have nothing to wait for.
extern "C" int pthread_mutex_lock(void*) { return 0; }
extern "C" int pthread_mutex_unlock(void*) { return 0; }
// No loaded objects but the image, whose tables are registered at start-up.
extern "C" int _dl_find_object(void*, void*) { return -1; }
