#pragma once
// What the user chose in the 选项 menu: the four options of the rules and the
// encoding an import reads a list in. Every option is off by default, and
// off means the rules run exactly as they always did.

namespace quorvel {

struct ListOptions {
    bool foldWidth = false; ///< 全角转半角
    bool extract = false;   ///< 从整行提取地址
    bool joinDots = false;  ///< 合并连续的点
    bool strict = false;    ///< 严格检查格式

    friend bool operator==(const ListOptions&, const ListOptions&) = default;
};

/// The encoding an import reads a list in.
enum class EncodingChoice { Auto, Gbk, Utf8, Utf16, Mixed };

} // namespace quorvel
