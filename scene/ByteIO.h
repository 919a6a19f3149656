#pragma once

// Numbers in file bytes, in either byte order: the one place the track,
// terrain, Terragen, BMP, Targa and 3DS code turn bytes into numbers and back.
// Reading goes through a bounds-checked reader: a read past the end marks the
// whole read failed, returns zeros and never touches memory outside the data.

#include <bit>
#include <concepts>
#include <cstdint>
#include <cstring>
#include <type_traits>
#include <vector>

namespace zq {

namespace byteio_detail {

template <std::size_t N> struct UnsignedOf;
template <> struct UnsignedOf<1> { using type = uint8_t; };
template <> struct UnsignedOf<2> { using type = uint16_t; };
template <> struct UnsignedOf<4> { using type = uint32_t; };
template <> struct UnsignedOf<8> { using type = uint64_t; };

template <class U> constexpr U Swap(U v) {
    if constexpr (sizeof(U) == 1) return v;
    else if constexpr (sizeof(U) == 2) return __builtin_bswap16(v);
    else if constexpr (sizeof(U) == 4) return __builtin_bswap32(v);
    else return __builtin_bswap64(v);
}

}  // namespace byteio_detail

// A number type a file stores: an integer or an IEEE float.
template <class T>
concept FileNumber = (std::integral<T> || std::floating_point<T>) && requires {
    typename byteio_detail::UnsignedOf<sizeof(T)>::type;
};

static_assert(std::endian::native == std::endian::little || std::endian::native == std::endian::big,
              "mixed-endian machines are not supported");

// Loading and storing one number at a time in the byte order `Order`.
template <std::endian Order>
struct ByteOrder {
    template <FileNumber T>
    static T Load(const uint8_t* p) {
        using U = typename byteio_detail::UnsignedOf<sizeof(T)>::type;
        U u;
        std::memcpy(&u, p, sizeof u);
        if constexpr (Order != std::endian::native) u = byteio_detail::Swap(u);
        return std::bit_cast<T>(u);
    }

    template <FileNumber T>
    static void Store(uint8_t* p, T value) {
        using U = typename byteio_detail::UnsignedOf<sizeof(T)>::type;
        U u = std::bit_cast<U>(value);
        if constexpr (Order != std::endian::native) u = byteio_detail::Swap(u);
        std::memcpy(p, &u, sizeof u);
    }
};

using BigEndian = ByteOrder<std::endian::big>;
using LittleEndian = ByteOrder<std::endian::little>;

// Reads numbers one after the other from bytes it does not own.
template <std::endian Order>
class ByteReader {
public:
    ByteReader(const uint8_t* data, std::size_t size) : data_(data), size_(size) {}
    explicit ByteReader(const std::vector<uint8_t>& bytes) : ByteReader(bytes.data(), bytes.size()) {}

    // The next `n` bytes, or null (and the read failed) when fewer are left.
    const uint8_t* Take(std::size_t n) {
        if (!ok_ || n > size_ - cursor_) {
            ok_ = false;
            return nullptr;
        }
        const uint8_t* p = data_ + cursor_;
        cursor_ += n;
        return p;
    }

    template <FileNumber T>
    T Read() {
        const uint8_t* p = Take(sizeof(T));
        return p ? ByteOrder<Order>::template Load<T>(p) : T{};
    }
    uint8_t U8() { return Read<uint8_t>(); }
    uint16_t U16() { return Read<uint16_t>(); }
    uint32_t U32() { return Read<uint32_t>(); }
    int16_t I16() { return Read<int16_t>(); }
    int32_t I32() { return Read<int32_t>(); }
    float F32() { return Read<float>(); }

    // `n` numbers in a row, all or nothing (nothing is stored on failure).
    template <FileNumber T>
    bool ReadArray(T* out, std::size_t n) {
        if (n > SIZE_MAX / sizeof(T)) {
            ok_ = false;
            return false;
        }
        const uint8_t* p = Take(n * sizeof(T));
        if (!p) return false;
        // A plain loop: the compiler turns it into a vector byte shuffle.
        for (std::size_t i = 0; i < n; ++i) out[i] = ByteOrder<Order>::template Load<T>(p + sizeof(T) * i);
        return true;
    }

    // A negative or overlong skip fails the read.
    void Skip(int64_t n) {
        if (n < 0 || static_cast<uint64_t>(n) > Remaining()) {
            ok_ = false;
            return;
        }
        cursor_ += static_cast<std::size_t>(n);
    }
    // Moves to byte `at` of the data; beyond its end fails the read.
    void Seek(std::size_t at) {
        if (!ok_ || at > size_) {
            ok_ = false;
            return;
        }
        cursor_ = at;
    }

    // Refuses (fails the read) when `count` items of at least `minBytes` each
    // cannot fit in what is left; call before allocating a list.
    bool CanHold(int64_t count, int64_t minBytes) {
        if (!ok_) return false;
        if (count <= 0) return true;
        if (minBytes > 0 && count > static_cast<int64_t>(Remaining()) / minBytes) ok_ = false;
        return ok_;
    }

    bool Ok() const { return ok_; }
    void Fail() { ok_ = false; }
    std::size_t Cursor() const { return cursor_; }
    std::size_t Remaining() const { return ok_ ? size_ - cursor_ : 0; }

private:
    const uint8_t* data_;
    std::size_t size_;
    std::size_t cursor_ = 0;
    bool ok_ = true;
};

// Appends numbers to a byte buffer it does not own.
template <std::endian Order>
class ByteWriter {
public:
    explicit ByteWriter(std::vector<uint8_t>& buffer) : buf_(buffer) {}

    template <FileNumber T>
    void Write(T value) {
        const std::size_t at = buf_.size();
        buf_.resize(at + sizeof(T));
        ByteOrder<Order>::Store(buf_.data() + at, value);
    }
    void U8(uint8_t v) { buf_.push_back(v); }
    void U16(uint16_t v) { Write(v); }
    void U32(uint32_t v) { Write(v); }
    void I16(int16_t v) { Write(v); }
    void I32(int32_t v) { Write(v); }
    void F32(float v) { Write(v); }

    template <FileNumber T>
    void WriteArray(const T* values, std::size_t n) {
        const std::size_t at = buf_.size();
        buf_.resize(at + sizeof(T) * n);
        uint8_t* p = buf_.data() + at;
        for (std::size_t i = 0; i < n; ++i) ByteOrder<Order>::Store(p + sizeof(T) * i, values[i]);
    }
    void Bytes(const void* data, std::size_t n) {
        const auto* p = static_cast<const uint8_t*>(data);
        buf_.insert(buf_.end(), p, p + n);
    }
    void Zeros(std::size_t n) { buf_.insert(buf_.end(), n, 0); }

    std::size_t Cursor() const { return buf_.size(); }

private:
    std::vector<uint8_t>& buf_;
};

using BigEndianReader = ByteReader<std::endian::big>;
using LittleEndianReader = ByteReader<std::endian::little>;
using BigEndianWriter = ByteWriter<std::endian::big>;
using LittleEndianWriter = ByteWriter<std::endian::little>;

}  // namespace zq
