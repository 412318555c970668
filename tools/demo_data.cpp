#include "tools/demo_data.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <ctime>
#include <span>
#include <utility>
#include <vector>

#include "bom/bom_editor.h"
#include "db/quoting.h"
#include "framework/print/print_document.h"
#include "state/comma_list.h"
#include "tools/batch_insert.h"

namespace korvell::demo {

namespace {

using Inserter = BatchInsert;
using db::DateTime;
using db::Value;

// ---- Dates ----

// Days since 1970-01-01 and back (the proleptic Gregorian calendar).
std::int64_t daysFromCivil(int y, int m, int d) {
    // The year is made to begin in March, so January and February count with the year before and a
    // leap day falls at the very end. For 1970-01-01, y becomes 1969.
    y -= m <= 2;
    // C++ division rounds toward zero, so a negative year is shifted by 399 first to round down: y
    // = -1 gives era -1 and yoe 399, never a negative yoe.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: 0 for
    // March, 31 for April, 61 for May. January is month 10, which gives 306.
    const unsigned doy = static_cast<unsigned>((153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1);
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 is the distance from 0000-03-01 to
    // 1970-01-01. For 1970-01-01: 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// The inverse of daysFromCivil, through the same March-based year and 400-year era. Only year,
// month and day are set; withTime adds a time where one is wanted.
DateTime civilFromDays(std::int64_t z) {
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // The leap days passed so far are taken out before dividing by 365; without that the last days
    // of a long era would land in the next year. Day 135080 of an era gives (135080 - 92 + 3) /
    // 365 = 369.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    DateTime out;
    // Months 1 and 2 were counted at the end of the March-based year, so the calendar year is one
    // higher for them.
    out.year = static_cast<int>(y + (m <= 2));
    out.month = static_cast<int>(m);
    out.day = static_cast<int>(d);
    return out;
}

std::int64_t dayNumber(const DateTime& d) {
    return daysFromCivil(d.year, d.month, d.day);
}

// The distance between the first days of this month and the next, so leap years need no case of
// their own: February 2024 gives 29. December looks to January of the following year.
int daysInMonth(int y, int m) {
    const int next = m == 12 ? 1 : m + 1;
    return static_cast<int>(daysFromCivil(m == 12 ? y + 1 : y, next, 1) - daysFromCivil(y, m, 1));
}

DateTime localToday() {
    std::time_t now = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&now, &tm);
    DateTime d;
    // tm_year counts from 1900 and tm_mon from 0, hence the two corrections. The day is that of
    // the machine's local time zone.
    d.year = tm.tm_year + 1900;
    d.month = tm.tm_mon + 1;
    d.day = tm.tm_mday;
    return d;
}

// ---- Random numbers: the same data on every platform for the same seed ----

class Random {
  public:
    explicit Random(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        // This is the splitmix64 generator: the state advances by a fixed odd step and a copy of
        // it is mixed. It relies on unsigned 64-bit arithmetic wrapping around, so the types must
        // not change.
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // 0 .. n-1
    int below(int n) { return n <= 0 ? 0 : static_cast<int>(next() % static_cast<unsigned>(n)); }
    // Both ends are included: between(3, 7) is 3 + below(5). When hi is below lo the result is lo
    // and no number is drawn.
    int between(int lo, int hi) { return lo + below(hi - lo + 1); }
    // The top 53 bits over 2 to the 53rd, which a double holds exactly. The result can be 0 but
    // not 1, which keeps scaled indexes below their limit.
    double unit() { return static_cast<double>(next() >> 11) / 9007199254740992.0; }
    // Takes one draw whatever p is, so changing a probability alone does not shift the sequence
    // here; a draw made only in one branch of the outcome still does.
    bool chance(double p) { return unit() < p; }
    // Small indexes more often than large ones: a few big customers, many small ones.
    int skewed(int n) { return std::min(n - 1, static_cast<int>(n * unit() * unit())); }

  private:
    std::uint64_t state_;
};

// Rounds to two decimals, halves away from zero: 0.125 becomes 0.13.
double round2(double v) {
    return std::round(v * 100.0) / 100.0;
}

// ---- The factory's master data ----

struct Operator {
    const char* code;
    const char* name;
    std::vector<const char*> rights;  // item identifiers; their groups are granted with them
};

const std::vector<Operator>& operators() {
    static const std::vector<Operator> list = {
        {"zhangli", "张丽", {"1001", "1002", "1006", "2001", "2003"}},
        {"sunhong", "孙红", {"1001", "2001", "2002", "2003"}},
        {"wangqiang", "王强", {"1003", "1004", "1005", "1007", "2001", "2002"}},
        {"liumin",
         "刘敏",
         {"3001", "3002", "3003", "3004", "3005", "4001", "4002", "4003", "4004", "4005", "2002"}},
        {"chenjing", "陈静", {"1002", "5001", "5002", "5003"}},
        {"zhaolei", "赵磊", {"6001", "6002", "4001", "4005"}},
    };
    return list;
}

// These constants repeat names and codes of operators(). Change both together, or orders and
// approvals will carry people who have no row in yhb.
constexpr const char* kClerk = "张丽";
constexpr const char* kReviewerCode = "sunhong";
constexpr const char* kReviewer = "孙红";
constexpr const char* kTechnicianCode = "wangqiang";
constexpr const char* kTechnician = "王强";
constexpr const char* kPlanner = "刘敏";
constexpr const char* kStorekeeper = "陈静";
constexpr const char* kWorkshop = "赵磊";

// Serves customers and suppliers alike. Customers leave shortCode, contact and phone empty;
// suppliers leave dept and salesman empty.
struct Party {
    std::string code, name, shortCode, address, contact, phone, dept, salesman;
};

constexpr std::array kCities = {"上海", "宁波", "杭州", "苏州", "广州", "深圳", "青岛",
                                "大连", "厦门", "无锡", "绍兴", "南通", "温州", "常州"};
// Runs parallel to kCities, so the two need the same length and order. SZ stands for two cities;
// the running number makeSuppliers appends keeps short codes apart.
constexpr std::array kCityCodes = {"SH", "NB", "HZ", "SZ", "GZ", "SZ", "QD",
                                   "DL", "XM", "WX", "SX", "NT", "WZ", "CZ"};
constexpr std::array kForeignBuyers = {"东京伊藤商事株式会社", "大阪丸红纤维株式会社",
                                       "汉堡北欧时装贸易公司", "首尔韩星时装株式会社",
                                       "米兰意纺服饰有限公司", "纽约太平洋服装进口公司"};
constexpr std::array kTradeWords = {"锦绣服饰", "丰华贸易",   "海天进出口", "恒信针织",
                                    "华美服装", "永利纺织品", "新宇时装",   "东方丝绸"};
constexpr std::array kSupplierWords = {"纺织", "棉纺", "印染", "针织",
                                       "辅料", "织造", "包装", "线业"};
constexpr std::array kSurnames = {"王", "李", "张", "刘", "陈", "杨", "黄", "赵",
                                  "吴", "周", "徐", "孙", "马", "朱", "胡", "郭"};
constexpr std::array kGivenNames = {"伟", "芳", "娜", "敏", "静", "丽", "强", "磊",
                                    "军", "洋", "勇", "艳", "杰", "娟", "涛", "明"};
constexpr std::array kStreets = {"中山路", "人民路", "解放路",   "建设路",     "和平路",
                                 "长江路", "新华路", "工业园区", "经济开发区", "纺织城"};

std::string person(Random& r) {
    return std::string(kSurnames[static_cast<std::size_t>(r.below(kSurnames.size()))]) +
           kGivenNames[static_cast<std::size_t>(r.below(kGivenNames.size()))];
}

// Eleven digits: a 1, two digits from 30 to 89, and eight free ones.
std::string phone(Random& r) {
    std::string p = "1" + std::to_string(r.between(30, 89));
    for (int i = 0; i < 8; ++i) p += static_cast<char>('0' + r.below(10));
    return p;
}

// Pads but never cuts: padded(7, 3) is "007" and padded(1000, 3) is "1000", so codes grow longer
// past their width instead of colliding.
std::string padded(int n, int width) {
    std::string s = std::to_string(n);
    return s.size() >= static_cast<std::size_t>(width)
               ? s
               : std::string(static_cast<std::size_t>(width) - s.size(), '0') + s;
}

std::string address(Random& r, const char* city) {
    return std::string(city) + "市" + kStreets[static_cast<std::size_t>(r.below(kStreets.size()))] +
           std::to_string(r.between(1, 988)) + "号";
}

std::vector<Party> makeCustomers(Random& r, int count) {
    std::vector<Party> list;
    for (int i = 0; i < count; ++i) {
        Party p;
        p.code = "KH" + padded(i + 1, 3);
        const std::size_t c = static_cast<std::size_t>(i) % kCities.size();
        // Only the odd positions below six, that is the second, fourth and sixth customer, take a
        // foreign name. They skip the call of address(), so they use fewer draws than the others.
        if (i < static_cast<int>(kForeignBuyers.size()) && i % 2 == 1) {
            p.name = kForeignBuyers[static_cast<std::size_t>(i)];
            // Six bytes are the first two Chinese characters in UTF-8, the city that opens the
            // name. A buyer whose city has more or fewer characters would be cut in the wrong
            // place.
            p.address = p.name.substr(0, 6) + "（海外）";
        } else {
            // The word moves on by one after each round of the 14 cities, so the first 14 * 8 =
            // 112 customers get different pairs. Customer 14 has the city of customer 0 but the
            // next word.
            const std::size_t w =
                (static_cast<std::size_t>(i) / kCities.size() + c) % kTradeWords.size();
            p.name = std::string(kCities[c]) + kTradeWords[w] + "有限公司";
            // From customer 112 on the pairs repeat, so the round number is appended to keep names
            // apart.
            if (i >= static_cast<int>(kCities.size() * kTradeWords.size()))
                p.name += "（" + std::to_string(i / (kCities.size() * kTradeWords.size())) + "）";
            p.address = address(r, kCities[c]);
        }
        // Half the customers fall to the first department and a quarter to each of the other two.
        // The second draw happens only when the first fails.
        p.dept = r.chance(0.5) ? "外贸一部" : (r.chance(0.5) ? "外贸二部" : "内销部");
        p.salesman = person(r);
        list.push_back(std::move(p));
    }
    return list;
}

std::vector<Party> makeSuppliers(Random& r, int count) {
    std::vector<Party> list;
    for (int i = 0; i < count; ++i) {
        Party p;
        p.code = "GYS" + padded(i + 1, 3);
        // The step of 5 shares no factor with 14, so the cities are all visited before one
        // returns.
        const std::size_t c = (static_cast<std::size_t>(i) * 5 + 2) % kCities.size();
        const std::size_t w = static_cast<std::size_t>(i) % kSupplierWords.size();
        const std::size_t nth = static_cast<std::size_t>(i) / kSupplierWords.size();
        // Names stay distinct because each block of eight suppliers uses every word once, and the
        // blocks differ by the character before the word and, from the third block on, by a
        // number.
        p.name = std::string(kCities[c]) + (nth % 2 ? "华" : "恒") + kSupplierWords[w] +
                 (nth > 1 ? std::to_string(nth) : "") + "有限公司";
        p.shortCode = std::string(kCityCodes[c]) + padded(i + 1, 3);
        p.address = address(r, kCities[c]);
        p.contact = person(r);
        p.phone = phone(r);
        list.push_back(std::move(p));
    }
    return list;
}

struct Category {
    const char* code;
    const char* name;
    const char* type;
};

// A code has two digits per level, and writeMasterData derives the parent by cutting the last two.
// The type texts are the same ones that Material.type and KindRule.lineClass use.
const std::vector<Category>& categories() {
    static const std::vector<Category> list = {
        {"01", "经销面料", "经销面料"},
        {"0101", "针织面料", "经销面料"},
        {"0102", "梭织面料", "经销面料"},
        {"02", "外协面料", "外协面料"},
        {"0201", "外协针织面料", "外协面料"},
        {"03", "棉纱", "棉纱"},
        {"0301", "精梳棉纱", "棉纱"},
        {"0302", "混纺及化纤纱", "棉纱"},
        {"04", "辅料", "辅料"},
        {"0401", "纽扣拉链", "辅料"},
        {"0402", "商标吊牌", "辅料"},
        {"0403", "包装材料", "辅料"},
        {"0404", "缝纫线", "辅料"},
    };
    return list;
}

// One shape for yarns, bought fabrics, outsourced fabrics and accessories; fields that do not
// apply to a kind stay at their defaults.
struct Material {
    std::string code, name, unit, gauge, category, type;
    bool striped = false;
    std::string yarn;  // the main yarn of an outsourced fabric
    // Holds two different things: the main yarn's msgs for an outsourced fabric, and the
    // consumption per garment for an accessory. It stays 0 for yarns and bought fabrics.
    double formula = 0;
    // Fabric lines: width, weight and feature; accessory lines: the garment part.
    std::string width, weight, feature, part;
};

struct BaseFabric {
    const char* name;
    const char* gauge;
    const char* category;
    // Width and weight must be plain digits, because makeMasterData turns them into numbers to
    // vary them.
    const char* width;
    const char* weight;
    const char* feature;
};

constexpr BaseFabric kBoughtFabrics[] = {
    {"全棉汗布", "32S 单面", "0101", "180", "160", "单面平纹"},
    {"全棉罗纹", "32S 1×1", "0101", "100", "220", "1×1罗纹"},
    {"涤棉珠地", "T/C 65/35", "0101", "175", "200", "珠地网眼"},
    {"莫代尔汗布", "40S 单面", "0101", "170", "150", "单面平纹"},
    {"全棉卫衣布", "32S 毛圈", "0101", "185", "280", "毛圈底"},
    {"全棉府绸", "40×40 133×72", "0102", "150", "110", "平纹梭织"},
};

constexpr BaseFabric kOutsourcedFabrics[] = {
    {"精梳棉双面布", "40S 双面", "0201", "175", "230", "双面"},
    {"棉氨汗布", "32S+20D", "0201", "165", "190", "氨纶单面"},
    {"彩条汗布", "32S 色织", "0201", "170", "180", "色织彩条"},
    {"竹节棉汗布", "30S 竹节", "0201", "172", "170", "竹节平纹"},
};

struct BaseYarn {
    const char* name;
    const char* gauge;
    const char* category;
};

constexpr BaseYarn kYarns[] = {
    {"精梳棉纱", "32S", "0301"}, {"精梳棉纱", "40S", "0301"},   {"普梳棉纱", "21S", "0301"},
    {"氨纶丝", "20D", "0302"},   {"涤纶低弹丝", "75D", "0302"}, {"竹节纱", "30S", "0302"},
};

struct BaseAccessory {
    const char* name;
    const char* gauge;
    const char* category;
    const char* unit;
    const char* part;
    // May be a fraction: 0.05 means one carton for twenty garments.
    double perGarment;
};

// makeLines draws eight or nine different entries for an order, so with fewer than nine here a
// small database would get shorter bills of materials.
constexpr BaseAccessory kAccessories[] = {
    {"树脂纽扣", "18L 四眼", "0401", "粒", "门襟", 4},
    {"金属拉链", "5# 开尾", "0401", "条", "前中", 1},
    {"主唛", "织唛 4×2cm", "0402", "个", "后领", 1},
    {"洗水唛", "缎带印唛", "0402", "个", "侧缝", 1},
    {"尺码唛", "织唛", "0402", "个", "后领", 1},
    {"吊牌", "铜版纸 350g", "0402", "张", "挂牌", 1},
    {"胶袋", "PE 30×40cm", "0403", "个", "包装", 1},
    {"纸箱", "五层 60×40×40", "0403", "个", "包装", 0.05},
    {"缝纫线", "40S/2 涤纶", "0404", "只", "全件", 0.1},
    {"衣架", "塑料 38cm", "0403", "个", "包装", 1},
    {"织带", "棉织带 1cm", "0401", "米", "领口", 0.6},
    {"弹力绳", "圆绳 4mm", "0401", "米", "下摆", 1.2},
};

struct Yarn {
    std::string code;
    double share;    // msbl, per cent
    double formula;  // msgs
};

struct MasterData {
    std::vector<Party> customers, suppliers;
    std::vector<Material> bought, outsourced, yarns, accessories;
    // Keyed by fabric code and filled for each outsourced fabric. makeLines and writeMasterData
    // look it up with at(), which throws for a fabric that has no entry.
    std::map<std::string, std::vector<Yarn>> fabricYarns;  // wxdzb per outsourced fabric
    std::map<std::string, std::string> names;              // material code -> clmc
    std::vector<std::string> colours;                      // matrix column titles
    std::vector<std::string> adultSizes, childSizes;
    std::vector<std::string> processes;
    // These hold positions in suppliers, not codes, so suppliers must not be reordered once they
    // are filled.
    std::vector<int> fabricSuppliers, yarnSuppliers, contractors, accessorySuppliers;
};

struct Colour {
    const char* number;
    const char* name;
    const char* english;
    const char* japanese;
};

// makeMasterData joins the four texts into one column title, such as 01白色White白. That whole title,
// not the name alone, identifies a colour in order cells and bill lines.
constexpr Colour kColours[] = {
    {"01", "白色", "White", "白"},
    {"02", "黑色", "Black", "黒"},
    {"03", "藏青", "Navy", "紺"},
    {"04", "大红", "Red", "赤"},
    {"05", "麻灰", "Heather Grey", "杢グレー"},
    {"06", "米白", "Ivory", "アイボリー"},
    {"07", "粉红", "Pink", "ピンク"},
    {"08", "天蓝", "Sky Blue", "水色"},
    {"09", "军绿", "Olive", "オリーブ"},
    {"10", "酒红", "Burgundy", "ワイン"},
    {"11", "卡其", "Khaki", "カーキ"},
    {"12", "柠檬黄", "Lemon", "レモン"},
    {"13", "宝蓝", "Royal Blue", "ロイヤルブルー"},
    {"14", "橘色", "Orange", "オレンジ"},
    {"15", "浅紫", "Lilac", "ライラック"},
    {"16", "咖啡", "Brown", "茶色"},
};

struct Size {
    const char* title;
    const char* english;
    const char* japanese;
};

// Kept from small to large: the quantities in write and the halves in sizeGroup go by position.
constexpr Size kAdultSizes[] = {
    {"S", "Small", "Sサイズ"},       {"M", "Medium", "Mサイズ"},
    {"L", "Large", "Lサイズ"},       {"XL", "Extra Large", "LLサイズ"},
    {"XXL", "2X Large", "3Lサイズ"}, {"XXXL", "3X Large", "4Lサイズ"},
};
constexpr Size kChildSizes[] = {
    {"100", "100cm", "100センチ"}, {"110", "110cm", "110センチ"}, {"120", "120cm", "120センチ"},
    {"130", "130cm", "130センチ"}, {"140", "140cm", "140センチ"}, {"150", "150cm", "150センチ"},
};

// The same texts go into ewbda.ewbfl and xsdd.hbtbt, which ties an order to the group its sizes
// come from.
constexpr const char* kAdultSizeCategory = "尺码";
constexpr const char* kChildSizeCategory = "童装尺码";

constexpr const char* kProcesses[] = {"裁剪", "印花", "绣花", "缝制",
                                      "锁钉", "整烫", "检验", "包装"};

constexpr const char* kProducts[] = {
    "男式圆领T恤", "女式V领T恤", "男式Polo衫",   "女式连帽卫衣", "男式拉链开衫",   "女式针织背心",
    "儿童印花T恤", "儿童连衣裙", "针织运动长裤", "针织睡衣套装", "女式长袖打底衫", "男式卫裤"};

// How many of each: the master data grows with the square root of the scale, so a large
// database has many more customers and materials, not thousands per order.
struct Sizes {
    int customers, suppliers, variants;
};

// The root is rounded up, so scale 1 gives 8 customers, 10 suppliers and 1 variant, and scale 20
// (root 4.47, taken as 5) gives 40, 50 and 5.
Sizes masterSizes(int scale) {
    const int root = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(scale))));
    return {8 * root, 10 * root, root};
}

MasterData makeMasterData(Random& r, int scale) {
    const Sizes n = masterSizes(scale);
    MasterData m;
    m.customers = makeCustomers(r, n.customers);
    m.suppliers = makeSuppliers(r, n.suppliers);
    for (int i = 0; i < n.suppliers; ++i) {
        // The cases follow the positions in kSupplierWords, so a supplier's trade fits its name: 0
        // and 3 are weaving and knitting names, 1 is cotton spinning. With at least ten suppliers
        // each of the four lists has an entry, which writePurchases needs, since it picks from
        // them without a check for an empty list.
        switch (i % 8) {
            case 0:
            case 3:
                m.fabricSuppliers.push_back(i);
                break;
            case 1:
                m.yarnSuppliers.push_back(i);
                break;
            case 2:
            case 5:
                m.contractors.push_back(i);
                break;
            default:
                m.accessorySuppliers.push_back(i);
        }
    }

    // The first variant keeps the bare name and the second gets "-2", so names stay distinct while
    // the base tables repeat.
    auto variantSuffix = [](int v) { return v == 0 ? std::string() : "-" + std::to_string(v + 1); };
    // Yarns must come before the outsourced fabrics, which pick theirs from m.yarns.
    int yarnNo = 0;
    for (int v = 0; v < n.variants; ++v)
        for (const BaseYarn& y : kYarns) {
            Material mat;
            mat.code = "MS" + padded(++yarnNo, 3);
            mat.name = std::string(y.gauge) + y.name + variantSuffix(v);
            mat.unit = "公斤";
            mat.gauge = y.gauge;
            mat.category = y.category;
            mat.type = "棉纱";
            m.names[mat.code] = mat.name;
            m.yarns.push_back(std::move(mat));
        }
    int boughtNo = 0;
    for (int v = 0; v < n.variants; ++v)
        for (const BaseFabric& f : kBoughtFabrics) {
            Material mat;
            mat.code = "ML" + padded(++boughtNo, 3);
            mat.name = f.name + variantSuffix(v);
            mat.unit = "公斤";
            mat.gauge = f.gauge;
            mat.category = f.category;
            mat.type = "经销面料";
            // Width repeats after three variants and weight after four. For the 180 wide, 160
            // heavy fabric, the fourth variant (v = 3) has width 180 and weight 190.
            mat.width = std::to_string(std::atoi(f.width) + 5 * (v % 3));
            mat.weight = std::to_string(std::atoi(f.weight) + 10 * (v % 4));
            mat.feature = f.feature;
            m.names[mat.code] = mat.name;
            m.bought.push_back(std::move(mat));
        }
    int outNo = 0;
    for (int v = 0; v < n.variants; ++v)
        for (const BaseFabric& f : kOutsourcedFabrics) {
            Material mat;
            mat.code = "WX" + padded(++outNo, 3);
            mat.name = f.name + variantSuffix(v);
            mat.unit = "公斤";
            mat.gauge = f.gauge;
            mat.category = f.category;
            mat.type = "外协面料";
            mat.striped = std::string_view(f.feature) == "色织彩条";
            mat.width = std::to_string(std::atoi(f.width) + 5 * (v % 3));
            mat.weight = std::to_string(std::atoi(f.weight) + 10 * (v % 4));
            mat.feature = f.feature;
            // Two or three yarns whose shares make 100; the first is the main yarn.
            const int count = 2 + (outNo % 2);
            std::vector<Yarn> yarns;
            // One random start, then steps of three through the yarn list, wrapping at its end.
            const int first = r.below(static_cast<int>(m.yarns.size()));
            const double shares3[] = {60, 35, 5};
            const double shares2[] = {92, 8};
            for (int k = 0; k < count; ++k) {
                const auto& y = m.yarns[static_cast<std::size_t>((first + k * 3) %
                                                                 static_cast<int>(m.yarns.size()))];
                yarns.push_back({y.code, count == 3 ? shares3[k] : shares2[k],
                                 round2(1.03 + 0.01 * r.below(6))});
            }
            // The main yarn must be read here, before the vector is moved into the map two lines
            // further on.
            mat.yarn = yarns.front().code;
            mat.formula = yarns.front().formula;
            m.fabricYarns[mat.code] = std::move(yarns);
            m.names[mat.code] = mat.name;
            m.outsourced.push_back(std::move(mat));
        }
    int accNo = 0;
    for (int v = 0; v < n.variants; ++v)
        for (const BaseAccessory& a : kAccessories) {
            Material mat;
            mat.code = "FL" + padded(++accNo, 3);
            mat.name = a.name + variantSuffix(v);
            mat.unit = a.unit;
            mat.gauge = a.gauge;
            mat.category = a.category;
            mat.type = "辅料";
            mat.part = a.part;
            mat.formula = a.perGarment;  // consumption per garment, kept here for the lines
            m.names[mat.code] = mat.name;
            m.accessories.push_back(std::move(mat));
        }
    // The titles keep the order of kColours; write copies this list for each order and removes
    // what it draws from the copy.
    for (const Colour& c : kColours)
        m.colours.push_back(std::string(c.number) + c.name + c.english + c.japanese);
    for (const Size& s : kAdultSizes) m.adultSizes.push_back(s.title);
    for (const Size& s : kChildSizes) m.childSizes.push_back(s.title);
    for (const char* p : kProcesses) m.processes.push_back(p);
    return m;
}

// Each block opens an inserter for one table and flushes it before the next block starts. The
// values given to add must stand in the order of the column list, since nothing but position links
// them.
void writeMasterData(db::Connection& conn, const MasterData& m,
                     std::map<std::string, std::int64_t>& counts) {
    {
        Inserter ins(conn, "khda", {"khbm", "khmc", "khdz", "khdybm", "khdyywy", "sfty"}, counts);
        for (std::size_t i = 0; i < m.customers.size(); ++i) {
            const Party& p = m.customers[i];
            // One customer of the first dozen has stopped ordering.
            ins.add({p.code, p.name, p.address, p.dept, p.salesman, i == 11 ? 1 : 0});
        }
        ins.flush();
    }
    {
        Inserter ins(conn, "gysda", {"gysbm", "gysmc", "gysjm", "gysdz", "gyslxr", "gysdh", "sfty"},
                     counts);
        for (const Party& p : m.suppliers)
            ins.add({p.code, p.name, p.shortCode, p.address, p.contact, p.phone, 0});
        ins.flush();
    }
    {
        Inserter ins(conn, "chfl", {"flbm", "flmc", "ffl", "lx"}, counts);
        for (const Category& c : categories()) {
            const std::string code = c.code;
            // Cutting two digits gives the parent: "0201" belongs to "02", and a two-digit code
            // has none.
            ins.add({code, c.name, code.size() > 2 ? code.substr(0, code.size() - 2) : "", c.type});
        }
        ins.flush();
    }
    {
        Inserter ins(conn, "clda",
                     {"clbm", "clmc", "dw", "clgg", "clddbm", "dylx", "sfct", "dyms", "msgs"},
                     counts);
        for (const auto* list : {&m.yarns, &m.bought, &m.outsourced, &m.accessories})
            for (const Material& mat : *list) {
                // dyms and msgs are meant for outsourced fabrics only. The test also keeps an
                // accessory's consumption, which shares the formula field, out of msgs.
                const bool outsourced = mat.type == "外协面料";
                ins.add({mat.code, mat.name, mat.unit, mat.gauge, mat.category, mat.type,
                         mat.striped ? 1 : 0, outsourced ? Value(mat.yarn) : Value(""),
                         outsourced ? mat.formula : 0.0});
            }
        ins.flush();
    }
    {
        Inserter ins(conn, "wxdzb", {"mlbm", "msbm", "msgs", "msbl"}, counts);
        for (const Material& f : m.outsourced)
            for (const Yarn& y : m.fabricYarns.at(f.code))
                ins.add({f.code, y.code, y.formula, y.share});
        ins.flush();
    }
    {
        Inserter ins(conn, "ewbda", {"ewbfl", "ewbda", "sh", "yin", "ri", "sfys"}, counts);
        // Colours carry their number in sh and 1 in sfys; sizes have no number and 0.
        for (const Colour& c : kColours)
            ins.add({"颜色", c.name, c.number, c.english, c.japanese, 1});
        for (const Size& s : kAdultSizes)
            ins.add({kAdultSizeCategory, s.title, "", s.english, s.japanese, 0});
        for (const Size& s : kChildSizes)
            ins.add({kChildSizeCategory, s.title, "", s.english, s.japanese, 0});
        ins.flush();
    }
    {
        Inserter ins(conn, "lcda", {"lcda"}, counts);
        for (const std::string& p : m.processes) ins.add({p});
        ins.flush();
    }
}

void writeOperators(db::Connection& conn, std::map<std::string, std::int64_t>& counts) {
    // Every right admin has that is not the administrator's alone, with its group.
    db::ResultSet catalogue = conn.execNative(
        "SELECT q.qxid, q.fid, q.zid FROM qxml q WHERE q.qxid NOT LIKE '0%' ORDER BY q.qxid");
    // A copy of the catalogue in memory, so that the groups can be worked out for each operator
    // without asking the database again.
    struct Right {
        std::string qxid;
        std::int64_t fid;
        bool group;
    };
    std::vector<Right> rights;
    for (std::size_t i = 0; i < catalogue.rowCount(); ++i)
        rights.push_back({catalogue.at(i, 0).asString(), catalogue.at(i, 1).asInt(),
                          catalogue.at(i, 2).asString() == "-1"});
    Inserter users(conn, "yhb", {"yhbm", "yhxm", "yhmm"}, counts);
    Inserter grants(conn, "yhqx", {"yhid", "qxid", "sfqx"}, counts);
    for (const Operator& op : operators()) {
        users.add({op.code, op.name, ""});
        auto granted = [&op](const std::string& id) {
            // id is a std::string, so == compares the text and not the pointers.
            return std::any_of(op.rights.begin(), op.rights.end(),
                               [&id](const char* r) { return id == r; });
        };
        for (const Right& r : rights) {
            bool on = granted(r.qxid);
            // A group's own identifier is not looked at for this: the group is on when at least
            // one item with the same fid is granted, so no granted item sits under a group that is
            // off.
            if (r.group)
                on = std::any_of(rights.begin(), rights.end(), [&](const Right& item) {
                    return !item.group && item.fid == r.fid && granted(item.qxid);
                });
            // A row is written for every right in the list, granted or not; sfqx tells the two
            // apart.
            grants.add({op.code, r.qxid, on ? 1 : 0});
        }
    }
    users.flush();
    grants.flush();
}

// ---- Orders ----

// What the plan kinds take from a bill-of-materials line (plans/plan_kinds.cpp): the line
// class, which name the plan line carries, and the allowances the quantity gets.
struct KindRule {
    // defect, dyeing and weaving decide whether writePlans applies the order's fc_, rs_ and zs_ in
    // turn.
    const char* kind;
    const char* lineClass;
    bool materialName;  // clda.clmc rather than boms.mc
    bool yarnQuantity;  // mssl rather than sl
    bool defect, dyeing, weaving;
};

// Three kinds share the outsourced class, so one outsourced line feeds three plans, while a bought
// fabric or an accessory feeds one.
constexpr KindRule kKinds[] = {
    {"面料", "经销面料", false, false, true, true, true},
    {"染色", "外协面料", true, false, true, true, false},
    {"织造", "外协面料", true, false, true, true, true},
    {"棉纱", "外协面料", false, true, true, true, true},
    {"辅料", "辅料", true, false, false, false, false},
};

constexpr const char* kStages[] = {"采购棉纱计划", "织造计划", "染色计划"};

// The demo factory's company profile, as 系统设置 keeps it, with a small picture as its logo.
std::string demoLogo() {
    // A 96 × 48 picture, 24-bit BMP: a navy field with two white rows of knit stitches.
    constexpr int w = 96, h = 48;
    constexpr int row = w * 3;  // a multiple of 4, no padding
    std::string b;
    auto put = [&](std::uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    b += "BM";
    put(54 + row * h, 4);
    put(0, 4);
    put(54, 4);
    put(40, 4);
    put(w, 4);
    put(h, 4);
    put(1, 2);
    put(24, 2);
    put(0, 4);
    put(static_cast<std::uint32_t>(row * h), 4);
    put(2835, 4);
    put(2835, 4);
    put(0, 4);
    put(0, 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Stitches: V shapes 12 pixels wide in two bands.
            const int band = y < h / 2 ? y - 8 : y - 28;
            const int v = x % 12 < 6 ? x % 12 : 11 - x % 12;
            const bool stitch =
                band >= 0 && band < 12 && (band == 11 - 2 * v || band == 10 - 2 * v);
            const bool border = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            const std::uint8_t blue = stitch || border ? 255 : 0x70, green = stitch ? 255 : 0x30,
                               red = stitch ? 255 : 0x1A;
            b += static_cast<char>(blue);
            b += static_cast<char>(green);
            b += static_cast<char>(red);
        }
    return b;
}

void writeCompanyProfile(db::Connection& conn) {
    const std::vector<std::pair<const char*, std::string>> rows = {
        {"单位地址", "浙江省杭州市萧山区经济技术开发区建设一路88号"},
        {"联系电话", "0571-8266 1234"},
        {"传真", "0571-8266 1235"},
        {"电子邮件", "office@donghai-knit.example"},
        {"税号", "91330109MA2CX8K42R"},
        {"开户银行", "中国工商银行杭州萧山支行"},
        {"银行账号", "1202 0910 0920 0123 456"},
        {"单位标志", framework::Base64Encode(demoLogo())},
        {"送货地址", "杭州市萧山区建设一路88号 东海针织 原料仓库（收货人：陈静 0571-8266 1240）"},
        {"采购条款",
         "1. 请按本单所列规格、颜色、数量于计划到货日期前送达，逾期须提前告知；2. 货到验收合格后"
         "凭本单及送货单于次月25日前付款；3. 质量不符者退货或扣款；4. 请签字确认后回传本单。"},
        {"交货条款",
         "按双方确认的交货期分色分码装箱交货，允许数量误差±3%；以本订单及确认样为验货依据。"},
    };
    for (const auto& [name, value] : rows)
        conn.execNative("INSERT INTO xtsz (xmm, xmz) VALUES (" + db::quoteLiteral(name) + ", " +
                        db::quoteLiteral(value) + ")");
}

// One row of boms as makeLines builds it; writePlans and writePurchases then work from the same
// lines, so the later tables agree with the bill. bid is unique over all orders, while id starts
// again at 1 in each.
struct Line {
    int id;  // line number within the order
    std::int64_t bid;
    std::string dylx, clbm, mf, kz, mltz, sfyt, bw, ys, cm, mc, dyms, msmc;
    double sl = 0, mssl = 0;
};

struct Writers {
    Inserter xsdd, xsdds, spxx, ddlc, bom, boms, jhb, jhbs, jhbhb, mfljh, mflrk, mflly, cylc, wxlc,
        cgd;
    Writers(db::Connection& c, std::map<std::string, std::int64_t>& n)
        : xsdd(c, "xsdd",
               {"djh", "rq", "ypkh", "kh", "dhkh", "pm", "jp", "hbtbt", "hbt", "lbt", "zdr", "fc",
                "rs", "zs", "dj"},
               n),
          xsdds(c, "xsdds", {"id", "djh", "hbt", "lbt", "sl"}, n),
          spxx(c, "spxx", {"djlx", "djh", "dsrbm", "dsr", "shrbm", "shr", "shsj"}, n),
          ddlc(c, "ddlc", {"ddh", "px", "lc"}, n),
          bom(c, "bom", {"ddh", "lc", "fc", "rs", "zs", "zb", "lsdx"}, n),
          boms(c, "boms",
               {"bid", "id", "ddh", "dylx", "clbm", "mf", "kz", "sl", "mltz", "sfyt", "bw", "ys",
                "cm", "mc", "dyms", "msmc", "mssl"},
               n),
          jhb(c, "jhb", {"ddh", "jhlx"}, n),
          jhbs(c, "jhbs",
               {"id", "ddh", "jhlx", "bomsid", "mc", "bw", "ys", "cm", "dh", "ddsl", "sl"}, n),
          jhbhb(c, "jhbhb", {"rq", "jhid", "sl", "lrr", "lrsj"}, n),
          mfljh(c, "mfljh",
                {"id", "ddh", "dylx", "clbm", "mf", "kz", "ys", "sl", "dyjd", "gysbm", "msbm",
                 "jhdhrq", "lrrq", "lrr", "dj"},
                n),
          mflrk(c, "mflrk",
                {"jhbsid", "ddh", "dylx", "clbm", "mf", "kz", "ys", "sl", "rkrq", "lrrq", "lrr",
                 "djbh"},
                n),
          mflly(c, "mflly",
                {"jhbsid", "ddh", "dylx", "clbm", "mf", "kz", "ys", "sl", "rkrq", "lrrq", "lrr",
                 "djbh", "lybm", "llr"},
                n),
          cylc(c, "cylc",
               {"xsddsid", "ddh", "kh", "pm", "hbt", "lbt", "dyjd", "sl", "hbrq", "lrrq", "lrr"},
               n),
          wxlc(c, "wxlc",
               {"ddh", "dylx", "clbm", "mf", "kz", "ys", "dyjd", "gysbm", "msbm", "sl", "hbrq",
                "lrrq", "lrr"},
               n),
          cgd(c, "cgd", {"djbh", "ddh", "gysbm", "zdrq", "zdr"}, n) {}
    void flush() {
        for (Inserter* i : {&xsdd, &xsdds, &spxx, &ddlc, &bom, &boms, &jhb, &jhbs, &jhbhb, &mfljh,
                            &mflrk, &mflly, &cylc, &wxlc, &cgd})
            i->flush();
    }
};

struct Keys {
    std::int64_t cell = 0, line = 0, plan = 0, entry = 0;
    // The last serial of each slip series ("RK202611"), for the slips' numbers.
    std::map<std::string, int> slips;
    std::string slipNumber(const char* prefix, const DateTime& day) {
        const std::string head = prefix + std::to_string(day.year) + padded(day.month, 2);
        return head + padded(++slips[head], 4);
    }
};

// The price agreed for a purchase entry: by class, a little apart from line to line (drawn
// from the entry's key, so that the demo's random sequence stays as it is).
double entryPrice(const std::string& dylx, std::int64_t id) {
    const double step = static_cast<double>(id % 7);
    if (dylx == "辅料") return 0.35 + 0.05 * step;
    if (dylx == "外协面料") return 18.0 + 1.5 * step;
    return 26.5 + 2.0 * step;
}

// COALESCE turns the NULL that MAX gives for an empty table into 0, so numbering then starts at 1.
std::int64_t maxKey(db::Connection& conn, const char* table, const char* column) {
    return conn.execNative(std::string("SELECT COALESCE(MAX(") + column + "), 0) FROM " + table)
        .at(0, 0)
        .asInt();
}

// How far an order has come, newest orders least far.
enum class Stage { Entered, Reviewed, Bom, Planned, Complete };

class OrderWriter {
  public:
    OrderWriter(const MasterData& m, Writers& w, Keys& keys, Random& r, std::int64_t today)
        : m_(m), w_(w), keys_(keys), r_(r), today_(today) {}

    void write(const std::string& number, std::int64_t day, Stage stage) {
        r_.next();
        day_ = day;
        number_ = number;
        const DateTime rq = civilFromDays(day);
        const Party& customer = m_.customers[static_cast<std::size_t>(
            r_.skewed(static_cast<int>(m_.customers.size())))];
        const bool child = r_.chance(0.25);
        const std::vector<std::string>& allSizes = child ? m_.childSizes : m_.adultSizes;
        sizes_ = allSizes;
        // Three to seven colours, drawn from the palette without repeats.
        std::vector<std::string> palette = m_.colours;
        colours_.clear();
        const int colourCount = r_.between(3, 7);
        for (int k = 0; k < colourCount; ++k) {
            const int at = r_.below(static_cast<int>(palette.size()));
            colours_.push_back(palette[static_cast<std::size_t>(at)]);
            palette.erase(palette.begin() + at);
        }
        product_ = kProducts[r_.below(static_cast<int>(std::size(kProducts)))];
        style_ = "DH" + std::to_string(rq.year % 100) + "-" + padded(r_.between(1, 9999), 4);
        fc_ = r_.between(2, 5);
        rs_ = r_.between(3, 8);
        zs_ = r_.between(2, 5);

        w_.xsdd.add({number, Value(rq),
                     "YP" + std::to_string(rq.year % 100) + padded(r_.between(1, 999), 3),
                     customer.code, style_, product_, r_.chance(0.3) ? 1 : 0,
                     child ? kChildSizeCategory : kAdultSizeCategory, state::writeCommaList(sizes_),
                     state::writeCommaList(colours_), kClerk,
                     Value(stage >= Stage::Bom ? Value(fc_) : Value()),
                     Value(stage >= Stage::Bom ? Value(rs_) : Value()),
                     Value(stage >= Stage::Bom ? Value(zs_) : Value()), Value(unitPrice())});

        // The matrix: a row per size, a column per colour; middle sizes sell best.
        cells_.clear();
        total_ = 0;
        for (std::size_t s = 0; s < sizes_.size(); ++s) {
            const int weight = s == 0 || s + 1 == sizes_.size() ? 1 : (s == 2 || s == 3 ? 3 : 2);
            for (const std::string& colour : colours_) {
                const double qty = 10.0 * r_.between(5 * weight, 20 * weight);
                const std::int64_t id = ++keys_.cell;
                w_.xsdds.add({id, number, sizes_[s], colour, qty});
                cells_.push_back({id, sizes_[s], colour, qty});
                total_ += qty;
            }
        }

        const bool reviewed = stage >= Stage::Reviewed;
        const DateTime reviewedAt = withTime(civilFromDays(std::min(day + 1, today_)), 10, 30);
        w_.spxx.add({"订单审核", number, kReviewerCode, kReviewer,
                     reviewed ? Value(kReviewerCode) : Value(),
                     reviewed ? Value(kReviewer) : Value(),
                     reviewed ? Value(reviewedAt) : Value()});
        if (!reviewed) return;
        w_.spxx.add({"订单工艺", number, kTechnicianCode, kTechnician, Value(), Value(), Value()});

        route_ = makeRoute();
        for (std::size_t k = 0; k < route_.size(); ++k)
            w_.ddlc.add({number, static_cast<int>(k + 1), route_[k]});
        if (stage < Stage::Bom) return;

        w_.bom.add({number, state::writeCommaList(route_), fc_, rs_, zs_, 100.0, 3.0});
        makeLines();
        for (const Line& l : lines_)
            w_.boms.add({l.bid, l.id, number, l.dylx, l.clbm, l.mf, l.kz, l.sl, l.mltz, l.sfyt,
                         l.bw, l.ys, l.cm, l.mc, l.dyms, l.msmc, l.mssl});
        if (stage < Stage::Planned) return;

        writePlans();
        writePurchases(stage == Stage::Complete);
        if (stage == Stage::Complete) writeProgress();
    }

  private:
    struct Cell {
        std::int64_t id;
        std::string size, colour;
        double qty;
    };
    struct PlanLine {
        std::int64_t id;
        double sl;
    };

    static DateTime withTime(DateTime d, int h, int m) {
        d.hour = h;
        d.minute = m;
        return d;
    }
    // A day between from and to (both included), never after today.
    std::int64_t dayIn(std::int64_t from, std::int64_t to) {
        // With today = 100, dayIn(98, 104) draws from 98 to 100, and dayIn(105, 110) returns 100
        // without drawing.
        to = std::min(to, today_);
        if (to <= from) return std::min(from, today_);
        return from + r_.below(static_cast<int>(to - from + 1));
    }

    // Five fixed steps and up to two more: four orders in ten are printed or embroidered and three
    // in ten have the 锁钉 step. The names and their order must agree with kProcesses, which fills
    // lcda.
    std::vector<std::string> makeRoute() {
        std::vector<std::string> route = {"裁剪"};
        if (r_.chance(0.4)) route.push_back(r_.chance(0.6) ? "印花" : "绣花");
        route.push_back("缝制");
        if (r_.chance(0.3)) route.push_back("锁钉");
        route.push_back("整烫");
        route.push_back("检验");
        route.push_back("包装");
        return route;
    }

    // The list must not be empty. Early entries, and with them the first variants, come up more
    // often. The reference stays valid because the master data does not change while orders are
    // written.
    const Material& pick(const std::vector<Material>& list) {
        return list[static_cast<std::size_t>(r_.skewed(static_cast<int>(list.size())))];
    }

    // Splits the sizes in the middle: S, M, L for the small group and XL, XXL, XXXL for the big
    // one. An odd count would put the extra size in the big group.
    std::string sizeGroup(bool big) const {
        const std::size_t half = sizes_.size() / 2;
        std::vector<std::string> group(
            big ? sizes_.begin() + static_cast<std::ptrdiff_t>(half) : sizes_.begin(),
            big ? sizes_.end() : sizes_.begin() + static_cast<std::ptrdiff_t>(half));
        return state::writeCommaList(group);
    }

    // Fifteen lines: the body fabric per colour and size group, an outsourced rib fabric split
    // into its yarns, and accessories. Each line is tied to one colour and a few sizes, as the
    // allocation screen ties them.
    void makeLines() {
        lines_.clear();
        int id = 0;
        // Picked once, so the four body lines (two colours, two size groups) share one fabric.
        const Material& body = pick(m_.bought);
        for (int c = 0; c < 2; ++c)
            for (bool big : {false, true}) {
                Line l;
                l.id = ++id;
                l.bid = ++keys_.line;
                l.dylx = body.type;
                l.clbm = body.code;
                l.mf = body.width;
                l.kz = body.weight;
                l.mltz = body.feature;
                l.sfyt = "否";
                l.bw = "大身";
                l.ys = state::writeCommaList(
                    {colours_[static_cast<std::size_t>(c) % colours_.size()]});
                l.cm = sizeGroup(big);
                // 0.22 to 0.29 per garment, and 0.05 more for the big sizes.
                l.sl = round2(0.22 + 0.01 * r_.below(8) + (big ? 0.05 : 0));
                l.mc = bom::LineDescription(l.mltz, "", l.mf, l.kz);
                lines_.push_back(std::move(l));
            }
        const Material& rib = pick(m_.outsourced);
        // Drawn once, so the lines of all the yarns carry the same fabric quantity and differ only
        // in their yarn share.
        const double ribQty = round2(0.04 + 0.01 * r_.below(4));
        const std::string ribColour = colours_[2 % colours_.size()];
        const std::vector<Yarn>& yarns = m_.fabricYarns.at(rib.code);
        for (const Yarn& y : yarns) {
            Line l;
            l.id = ++id;
            l.bid = ++keys_.line;
            l.dylx = rib.type;
            l.clbm = rib.code;
            l.mf = rib.width;
            l.kz = rib.weight;
            l.mltz = rib.feature;
            l.sfyt = "是";
            l.bw = "领口罗纹";
            l.ys = state::writeCommaList({ribColour});
            // The second size and the last but one, M and XXL for adults. This needs at least two
            // sizes.
            l.cm = state::writeCommaList({sizes_[1], sizes_[sizes_.size() - 2]});
            l.sl = ribQty;
            l.dyms = y.code;
            l.msmc = m_.names.at(y.code);
            // Yarn per garment is fabric times the yarn's factor times its share: 0.05 * 1.05 * 60
            // / 100 = 0.0315. It is left unrounded, as rounding to two decimals would lose much of
            // so small an amount.
            l.mssl = ribQty * y.formula * y.share / 100;
            l.mc = bom::LineDescription(l.mltz, l.msmc, l.mf, l.kz);
            lines_.push_back(std::move(l));
        }
        // Accessories fill the bill to fifteen lines, each a different one.
        std::vector<const Material*> pool;
        // Pointers into the master data, so that an accessory can be struck from the pool without
        // copying materials.
        for (const Material& a : m_.accessories) pool.push_back(&a);
        // Four body lines and two or three yarn lines leave nine or eight accessories. The second
        // condition ends the loop if the pool runs out first.
        while (id < 15 && !pool.empty()) {
            const int at = r_.below(static_cast<int>(pool.size()));
            const Material& a = *pool[static_cast<std::size_t>(at)];
            pool.erase(pool.begin() + at);
            Line l;
            l.id = ++id;
            l.bid = ++keys_.line;
            l.dylx = a.type;
            l.clbm = a.code;
            l.sfyt = "否";
            l.bw = a.part;
            l.ys =
                state::writeCommaList({colours_[static_cast<std::size_t>(id) % colours_.size()]});
            l.cm = sizeGroup(id % 2 == 0);
            l.sl = a.formula;
            l.mc = bom::LineDescription("", "", "", "");
            lines_.push_back(std::move(l));
        }
    }

    // Colour and size must match their titles exactly; a pair the order does not have counts as 0.
    double cellQuantity(const std::string& colour, const std::string& size) const {
        for (const Cell& c : cells_)
            if (c.colour == colour && c.size == size) return c.qty;
        return 0;
    }

    // The five plans, as the plan screen generates them: a line per bill-of-materials line ×
    // colour × size, quantity = consumption × order quantity × the kind's allowances.
    void writePlans() {
        plans_.clear();
        for (const KindRule& k : kKinds) {
            bool any = false;
            for (const Line& l : lines_) {
                if (l.dylx != k.lineClass) continue;
                const double dh = k.yarnQuantity ? l.mssl : l.sl;
                // names.at throws for a code the master data does not know; the codes in lines_
                // all come from it.
                const std::string& name = k.materialName ? m_.names.at(l.clbm) : l.mc;
                for (const std::string& ys : state::readCommaList(l.ys))
                    for (const std::string& cm : state::readCommaList(l.cm)) {
                        const double ddsl = cellQuantity(ys, cm);
                        double sl = dh * ddsl;
                        // The allowances build on one another rather than being added up. With
                        // 0.25 per garment, 200 pieces and 3, 5 and 4 per cent: 50, then 51.5,
                        // 54.075 and 56.238.
                        if (k.defect) sl = sl * (fc_ + 100) / 100;
                        if (k.dyeing) sl = sl * (rs_ + 100) / 100;
                        if (k.weaving) sl = sl * (zs_ + 100) / 100;
                        const std::int64_t id = ++keys_.plan;
                        w_.jhbs.add({id, number_, k.kind, l.id, name, l.bw, ys, cm, dh, ddsl, sl});
                        // Remembered with its quantity so that writeProgress can report a part of
                        // it under the same key.
                        plans_.push_back({id, sl});
                        any = true;
                    }
            }
            // The plan's head row is written only when the kind had at least one line.
            if (any) w_.jhb.add({number_, k.kind});
        }
    }

    // Ten purchase entries (every fabric line, each yarn of the outsourced fabric, three
    // accessories), and for a complete order two receipts and two issues against each.
    void writePurchases(bool complete) {
        int accessories = 0;
        int stage = 0;
        std::vector<std::string> ordered;  // the suppliers a purchase order went to
        for (const Line& l : lines_) {
            const bool outsourced = l.dylx == "外协面料";
            if (l.dylx == "辅料" && ++accessories > 3) continue;
            const std::vector<int>& pool = outsourced             ? m_.contractors
                                           : l.dylx == "经销面料" ? m_.fabricSuppliers
                                                                  : m_.accessorySuppliers;
            const Party& supplier = m_.suppliers[static_cast<std::size_t>(
                pool[static_cast<std::size_t>(r_.skewed(static_cast<int>(pool.size())))])];
            double qty = round2(l.sl * total_);
            const std::int64_t entered = dayIn(day_ + 2, day_ + 6);
            const std::int64_t due = entered + r_.between(10, 35);
            const std::int64_t id = ++keys_.entry;
            const char* dyjd = outsourced ? kStages[stage++ % 3] : "订货";
            w_.mfljh.add({id, number_, l.dylx, l.clbm, l.mf, l.kz, l.ys, qty, dyjd, supplier.code,
                          outsourced ? Value(l.dyms) : Value(), Value(civilFromDays(due)),
                          Value(civilFromDays(entered)), kStorekeeper, entryPrice(l.dylx, id)});
            // A complete order's purchase orders were printed when the entries were made.
            if (complete &&
                std::find(ordered.begin(), ordered.end(), supplier.code) == ordered.end()) {
                ordered.push_back(supplier.code);
                const DateTime printed = civilFromDays(entered);
                w_.cgd.add({keys_.slipNumber("CG", printed), number_, supplier.code, Value(printed),
                            kStorekeeper});
            }
            if (outsourced && complete)
                w_.wxlc.add({number_, l.dylx, l.clbm, l.mf, l.kz, l.ys, dyjd, supplier.code, l.dyms,
                             qty, Value(civilFromDays(dayIn(entered, due))),
                             Value(civilFromDays(dayIn(entered, due))), kWorkshop});
            if (!complete) continue;
            // Two deliveries, the second sometimes short; two issues to the cutting room.
            const double first = round2(qty * (0.5 + 0.1 * r_.below(3)));
            const double second = round2((qty - first) * (r_.chance(0.8) ? 1.0 : 0.9));
            const std::int64_t in1 = dayIn(due - 5, due + 3);
            const std::int64_t in2 = dayIn(in1 + 1, due + 10);
            const std::string key = std::to_string(id);
            for (auto [q, d] : {std::pair{first, in1}, std::pair{second, in2}}) {
                const DateTime when = civilFromDays(d);
                w_.mflrk.add({key, number_, l.dylx, "", "", "", "", q, Value(when), Value(when),
                              kStorekeeper, keys_.slipNumber("RK", when)});
            }
            const double issued1 = round2(first * 0.9);
            const double issued2 = round2((first + second) * 0.95 - issued1);
            for (auto [q, d] : {std::pair{issued1, dayIn(in1, in1 + 4)},
                                std::pair{issued2, dayIn(in2, in2 + 6)}}) {
                const DateTime when = civilFromDays(d);
                w_.mflly.add({key, number_, l.dylx, "", "", "", "", q, Value(when), Value(when),
                              kStorekeeper, keys_.slipNumber("LY", when), "裁剪车间", kWorkshop});
            }
        }
    }

    // Plan reports against twenty plan lines, and the garment cells' progress through the
    // route: every cell reported at the stage it has reached, a few at an earlier one too.
    void writeProgress() {
        // The same plan line can be drawn more than once. The loop does nothing when there are no
        // plan lines, where below(0) would still yield index 0.
        for (int k = 0; k < 20 && !plans_.empty(); ++k) {
            const PlanLine& p =
                plans_[static_cast<std::size_t>(r_.below(static_cast<int>(plans_.size())))];
            const std::int64_t d = dayIn(day_ + 7, day_ + 40);
            // Between 30 and 90 per cent of the planned quantity.
            const double qty = round2(p.sl * (0.3 + 0.1 * r_.below(7)));
            w_.jhbhb.add({Value(civilFromDays(d)), std::to_string(p.id), qty, kPlanner,
                          Value(withTime(civilFromDays(d), 9 + r_.below(8), r_.below(60)))});
        }
        // Receipt into store and shipping follow the order's own route, so the last index always
        // means shipped.
        std::vector<std::string> stages = route_;
        stages.push_back("入库");
        stages.push_back("发货");
        const std::int64_t age = today_ - day_;
        // Old orders have shipped; younger ones stand somewhere along their route.
        const std::size_t reached =
            age > 75 ? stages.size() - 1
                     : std::min<std::size_t>(stages.size() - 1, static_cast<std::size_t>(age / 12));
        for (std::size_t i = 0; i < cells_.size(); ++i) {
            const Cell& c = cells_[i];
            // One cell in five lags a step behind. At index 0 there is nothing to lag behind to,
            // and subtracting would wrap the unsigned index.
            const std::size_t at =
                reached == 0 ? 0 : reached - static_cast<std::size_t>(r_.chance(0.2) ? 1 : 0);
            auto report = [&](std::size_t stageAt) {
                // Later stages get later and wider ranges: days 10 to 14 after the order for index
                // 0, 22 to 29 for index 3, each cut off at today.
                const std::int64_t d = dayIn(day_ + 10 + 4 * static_cast<std::int64_t>(stageAt),
                                             day_ + 14 + 5 * static_cast<std::int64_t>(stageAt));
                const DateTime when = civilFromDays(d);
                w_.cylc.add({std::to_string(c.id), number_, style_, product_, c.size, c.colour,
                             stages[stageAt], c.qty, Value(when), Value(when), kWorkshop});
            };
            // Cells 4, 13, 22 and so on report the step before as well; at > 0 keeps at - 1 from
            // wrapping.
            if (i % 9 == 4 && at > 0) report(at - 1);
            report(at);
        }
    }

    // A garment's price from its style number, 20.00 to 79.90, so that prices take nothing from
    // the random sequence the rest of the demonstration is drawn from.
    double unitPrice() const {
        unsigned sum = 0;
        for (const char ch : style_) sum = sum * 31 + static_cast<unsigned char>(ch);
        return 20.0 + static_cast<double>(sum % 600) / 10.0;
    }

    const MasterData& m_;
    Writers& w_;
    Keys& keys_;
    Random& r_;
    std::int64_t today_;
    std::int64_t day_ = 0;
    std::string number_, product_, style_;
    std::vector<std::string> sizes_, colours_, route_;
    std::vector<Cell> cells_;
    std::vector<Line> lines_;
    std::vector<PlanLine> plans_;
    // Pieces in the current order, summed while write fills the matrix and used by writePurchases.
    double total_ = 0;
    int fc_ = 0, rs_ = 0, zs_ = 0;
};

constexpr const char* kOwnTables[] = {"xsdd", "khda",  "gysda", "chfl", "clda", "ewbda",
                                      "lcda", "wxdzb", "boms",  "jhbs", "mfljh"};

}  // namespace

// Stops at the first table with a row. The admin operator does not count as data, but any other
// operator does.
bool IsEmptyDatabase(db::Connection& conn) {
    for (const char* t : kOwnTables)
        if (conn.execNative(std::string("SELECT COUNT(*) FROM ") + t).at(0, 0).asInt() > 0)
            return false;
    return conn.execNative("SELECT COUNT(*) FROM yhb WHERE yhbm <> 'admin'").at(0, 0).asInt() == 0;
}

void ResetIdentity(db::Connection& conn, std::string_view table, std::string_view column) {
    if (conn.backend() != db::Backend::PostgreSQL) return;
    // pg_get_serial_sequence takes the names as text, while the subquery uses them as identifiers
    // and inserts them unquoted, so pass plain table and column names only. The false given to
    // setval makes the next key exactly the number set: a greatest key of 57 gives 58.
    const std::string t = db::quoteLiteral(table);
    const std::string c(column);
    const std::string tbl(table);
    // An empty table starts again at 1; otherwise the next key is one past the greatest.
    conn.execNative("SELECT setval(pg_get_serial_sequence(" + t + ", " + db::quoteLiteral(c) +
                    "), COALESCE((SELECT MAX(" + c + ") FROM " + tbl + "), 0) + 1, false)");
}

std::map<std::string, std::int64_t> FillDemo(db::Connection& conn, const DemoOptions& options,
                                             const ProgressFn& progress) {
    if (options.scale < 1) throw DemoError("the scale must be 1 or more");
    std::map<std::string, std::int64_t> counts;
    // A large fill in one transaction would spill SQLite's small page cache into the log again
    // and again: the cache may grow while filling (memory is taken only as pages are used).
    struct CacheSize {
        db::Connection& conn;
        std::int64_t before = 0;
        explicit CacheSize(db::Connection& c) : conn(c) {
            if (conn.backend() != db::Backend::SQLite) return;
            before = conn.execNative("PRAGMA cache_size").at(0, 0).asInt();
            conn.execNative("PRAGMA cache_size=-262144");
        }
        ~CacheSize() {
            if (conn.backend() != db::Backend::SQLite) return;
            try {
                conn.execNative("PRAGMA cache_size=" + std::to_string(before));
            } catch (...) {
            }
        }
    } cache(conn);
    db::Transaction tx(conn);
    if (!IsEmptyDatabase(conn))
        throw DemoError(
            "the database already holds data (orders, master data or operators); demo data "
            "goes only into an empty one");

    const DateTime today = options.today.valid() ? options.today : localToday();
    const std::int64_t todayNo = dayNumber(today);
    Random r(options.seed);
    const MasterData master = makeMasterData(r, options.scale);
    if (progress) progress("master data", 0, 0);
    writeMasterData(conn, master, counts);
    writeOperators(conn, counts);
    conn.execNative("UPDATE xtsz SET xmz = " + db::quoteLiteral("东海针织服装有限公司") +
                    " WHERE xmm = " + db::quoteLiteral("单位名称"));
    writeCompanyProfile(conn);

    Keys keys;
    keys.cell = maxKey(conn, "xsdds", "id");
    keys.line = maxKey(conn, "boms", "bid");
    keys.plan = maxKey(conn, "jhbs", "id");
    keys.entry = maxKey(conn, "mfljh", "id");

    // The orders spread over at least six months, at most about three hundred a month (the
    // order number holds three digits of serial), ending today.
    const int orders = kOrdersPerScale * options.scale;
    const int months = std::max(6, (orders + 299) / 300);
    // The newest orders stand at each earlier step, a tier of them per step.
    const int tier = std::max(1, options.scale / 20);
    Writers writers(conn, counts);
    OrderWriter writer(master, writers, keys, r, todayNo);
    std::map<int, int> serials;  // month index -> last serial
    for (int i = 0; i < orders; ++i) {
        const int monthIndex = static_cast<int>(static_cast<std::int64_t>(i) * months / orders);
        int year = today.year;
        int month = today.month - (months - 1 - monthIndex);
        while (month < 1) {
            month += 12;
            --year;
        }
        const int lastDay = monthIndex == months - 1 ? today.day : daysInMonth(year, month);
        // Days rise with the serial within the month, so numbers follow dates.
        const int ordersThisMonth = static_cast<int>(
            (static_cast<std::int64_t>(monthIndex + 1) * orders + months - 1) / months -
            (static_cast<std::int64_t>(monthIndex) * orders + months - 1) / months);
        const int serial = ++serials[monthIndex];
        // Each order a day within its share of the month.
        const int slot = std::max(1, lastDay / std::max(1, ordersThisMonth));
        const int day = std::clamp(1 +
                                       static_cast<int>(static_cast<std::int64_t>(serial - 1) *
                                                        lastDay / std::max(1, ordersThisMonth)) +
                                       r.below(slot),
                                   1, lastDay);
        const std::string number =
            "KZD" + std::to_string(year) + padded(month, 2) + padded(serial, 3);
        const int fromNewest = orders - 1 - i;
        const Stage stage = fromNewest < tier       ? Stage::Entered
                            : fromNewest < 2 * tier ? Stage::Reviewed
                            : fromNewest < 3 * tier ? Stage::Bom
                            : fromNewest < 4 * tier ? Stage::Planned
                                                    : Stage::Complete;
        writer.write(number, daysFromCivil(year, month, day), stage);
        if (progress && (i % 100 == 99 || i + 1 == orders))
            progress("orders", static_cast<std::size_t>(i + 1), static_cast<std::size_t>(orders));
    }
    writers.flush();
    for (const char* t : {"xsdds", "jhbs", "mfljh"}) ResetIdentity(conn, t);
    ResetIdentity(conn, "boms", "bid");
    tx.commit();
    return counts;
}

}  // namespace korvell::demo
