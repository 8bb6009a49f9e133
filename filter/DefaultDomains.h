/*
 * Supplies a compile-time table of mailbox domains, usable as the lines of a domain list.
 */
#pragma once
// The common mailbox domains that the window's domain list starts with and
// the batch tool uses unless given a file: lower case, ascending byte order.

#include <array>
#include <string_view>

namespace quorvel::defaults {
// The count must follow the entries: too small does not compile, while too large leaves empty
// texts at the end, which DomainIndex would take in as an empty key. Lookups compare whole
// domains, so "vip.163.com" needs its own entry beside "163.com". In byte order '-' comes before
// letters, which puts "t-online.de" ahead of "tom.com", and a domain comes before its longer
// forms, as "yahoo.com" before "yahoo.com.cn".
inline constexpr std::array<std::string_view, 79> CommonDomains = {
    "126.com",        "139.com",         "163.com",        "188.com",      "189.cn",
    "21cn.com",       "263.net",         "aim.com",        "aliyun.com",   "aol.com",
    "att.net",        "bellsouth.net",   "btinternet.com", "charter.net",  "comcast.net",
    "cox.net",        "earthlink.net",   "email.com",      "foxmail.com",  "free.fr",
    "freenet.de",     "gmail.com",       "gmx.com",        "gmx.de",       "gmx.net",
    "googlemail.com", "hanmail.net",     "hotmail.co.uk",  "hotmail.com",  "hotmail.de",
    "hotmail.fr",     "icloud.com",      "inbox.com",      "juno.com",     "laposte.net",
    "live.cn",        "live.com",        "mail.com",       "mail.ru",      "me.com",
    "msn.com",        "naver.com",       "netease.com",    "netzero.net",  "orange.fr",
    "outlook.com",    "protonmail.com",  "qq.com",         "rambler.ru",   "rediffmail.com",
    "rocketmail.com", "sbcglobal.net",   "sina.cn",        "sina.com",     "sogou.com",
    "sohu.com",       "t-online.de",     "tom.com",        "verizon.net",  "vip.126.com",
    "vip.163.com",    "vip.qq.com",      "vip.sina.com",   "vip.sohu.com", "wanadoo.fr",
    "web.de",         "windowslive.com", "yahoo.cn",       "yahoo.co.jp",  "yahoo.co.uk",
    "yahoo.com",      "yahoo.com.cn",    "yahoo.com.hk",   "yahoo.com.tw", "yahoo.fr",
    "yandex.ru",      "yeah.net",        "ymail.com",      "zoho.com",
};
} // namespace quorvel::defaults
