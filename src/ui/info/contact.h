// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// The maker's details shown in the About window. They are fixed in the build.
namespace kestova::contact {

inline constexpr const char* kMessagingNumber = "80012345";
inline constexpr const char* kEmail = "kestova@example.org";
inline constexpr const char* kBlog = "https://kestova.example.org/blog";
inline constexpr const char* kUpdatePage = "https://kestova.example.org/update";
inline constexpr const char* kMakerName = "Lin Qiaosong";
inline constexpr const char* kMakerCity = "（青禾市）";

// The maker's note: a two-line opening, then one numbered line per service offered.
inline constexpr const char* kMakerNote =
    "本人长期从事证券软件的开发与维护，\n"
    "欢迎各位投资者朋友来信交流。\n"
    "1. 行情分析指标的编写与调试\n"
    "2. 交易系统公式的定制\n"
    "3. 选股条件的设计与优化\n"
    "4. 黄金分割等技术工具的定制开发\n"
    "5. 历史数据的整理与回测\n"
    "6. 个人看盘工具的界面设计\n"
    "7. 软件使用问题的解答";

}  // namespace kestova::contact
