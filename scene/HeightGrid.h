#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zq {

// Heights[row][col] of 32-bit floats, columns fastest in memory. Storage always
// has one spare column (index PointsX) and one spare row (index PointsZ), set
// to 0 when allocated; an empty grid is 1 x 1.
class HeightGrid {
public:
    HeightGrid() { Allocate(0, 0); }

    // Allocates (points + 1) in each direction and zeroes everything.
    void Allocate(int32_t pointsX, int32_t pointsZ) {
        cols_ = pointsX < 0 ? 1 : static_cast<std::size_t>(pointsX) + 1;
        rows_ = pointsZ < 0 ? 1 : static_cast<std::size_t>(pointsZ) + 1;
        data_.assign(cols_ * rows_, 0.0f);
    }

    float& operator()(std::size_t row, std::size_t col) { return data_[row * cols_ + col]; }
    float operator()(std::size_t row, std::size_t col) const { return data_[row * cols_ + col]; }

    float* Row(std::size_t row) { return data_.data() + row * cols_; }
    const float* Row(std::size_t row) const { return data_.data() + row * cols_; }

    // Allocated extent, spare row and column included.
    std::size_t StorageCols() const { return cols_; }
    std::size_t StorageRows() const { return rows_; }

    bool operator==(const HeightGrid& o) const {
        return cols_ == o.cols_ && rows_ == o.rows_ && data_ == o.data_;
    }

private:
    std::size_t cols_ = 1;
    std::size_t rows_ = 1;
    std::vector<float> data_;
};

}  // namespace zq
