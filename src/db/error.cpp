#include "db/error.h"

#include <sqlite3.h>

namespace korvell::db {

namespace {

constexpr const char* kConstraintMessage =
    "要保存的数据与数据库中已有的数据冲突（例如编码重复，或者缺少必须填写的内容），没有保存。"
    "请检查输入后再试一次。";
// The database's own rules (keys, checks) refusing a change; their texts are written where the
// rules are (src/schema/integrity.cpp) in the same words.
constexpr const char* kInUseMessage =
    "这条记录已被其他单据使用，不能删除；或者它所属的单据已不存在。没有保存，请检查后再试一次。";
constexpr const char* kOutOfRangeMessage =
    "数量超出了允许的范围（±1,000,000,000,000），没有保存。请检查输入后再试一次。";
constexpr const char* kDataMessage =
    "输入的数据格式不对或者超出了允许的范围，没有保存。请检查输入后再试一次。";
// A failure no clerk can mend (a statement the program got wrong, say).
constexpr const char* kProgramFaultMessage =
    "数据库操作出错，刚才的操作没有完成。请把下面的详细信息告诉系统管理员。";

std::string sqliteMessage(int code) {
    switch (code & 0xff) {
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return "数据库文件正被另一个程序占用（可能是另一台电脑或另一个窗口正在保存）。"
                   "刚才的操作没有完成，也没有改动任何数据。请稍候再试一次；"
                   "如果一直如此，请关闭其他正在使用这个数据库文件的程序。";
        case SQLITE_FULL:
            return "磁盘已满，数据没有保存。请删除不需要的文件、腾出磁盘空间后再试一次。";
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return "数据库文件是只读的，数据没有保存。请系统管理员检查这个文件和它所在文件夹的"
                   "写入权限（或者磁盘是否被写保护）。";
        case SQLITE_CORRUPT:
        case SQLITE_NOTADB:
            return "数据库文件已损坏，或者不是本程序的数据库文件，不能打开。"
                   "请系统管理员检查设置中的数据库路径，或者从备份恢复。";
        case SQLITE_CANTOPEN:
            return "数据库文件打不开。请检查文件和它所在的文件夹是否存在、是否允许读写，"
                   "或者请系统管理员改正设置中的数据库路径。";
        case SQLITE_IOERR:
            return "读写数据库文件时出错，刚才的操作没有完成。请检查磁盘或网络文件夹是否正常，"
                   "然后再试一次。";
        case SQLITE_NOMEM:
            return "内存不足，刚才的操作没有完成。请关闭一些窗口或程序后再试一次。";
        case SQLITE_CONSTRAINT:
            return kConstraintMessage;
        case SQLITE_TOOBIG:
        case SQLITE_MISMATCH:
        case SQLITE_RANGE:
            return kDataMessage;
        default:
            return kProgramFaultMessage;
    }
}

std::string serverMessage(const std::string& state, const std::string& screenName) {
    if (state == DbError::kWrongPassword || state == "28000")
        return "数据库服务器拒绝登录：用户或密码不正确，或者这台电脑不允许连接。"
               "请检查输入的用户和密码，或请系统管理员检查该用户的设置。";
    if (state == DbError::kCannotConnect)
        return "连接不上数据库服务器。请检查服务器名是否正确、服务器是否已开机、"
               "网络是否连通，然后再试一次。";
    if (state == DbError::kNoPermission)
        return "您没有执行此操作的权限" + (screenName.empty() ? "" : "：" + screenName) +
               "。请与系统管理员联系。";
    if (state == "53100")
        return "数据库服务器的磁盘已满，数据没有保存。请系统管理员腾出服务器的磁盘空间。";
    if (state == "53300")
        return "连接数据库服务器的电脑已经太多。请关闭不用的程序，或稍候再试一次。";
    if (state == "53200") return "数据库服务器内存不足，刚才的操作没有完成。请稍候再试一次。";
    if (state == "25006") return "数据库服务器现在只允许读取，数据没有保存。请与系统管理员联系。";
    if (state == "40001" || state == "40P01" || state == "55P03")
        return "另一台电脑正在修改同样的数据，刚才的操作没有完成，也没有改动任何数据。"
               "请再试一次。";
    if (state == "57P01" || state == "57P02" || state == "57P03")
        return "数据库服务器正在关闭或重新启动，刚才的操作没有完成。请稍候再试一次。";
    if (state == "08004" || state == "3D000")
        return "数据库服务器拒绝了连接。请系统管理员检查服务器的设置：数据库 wqdata 是否存在，"
               "这台电脑是否允许连接。";
    if (state.rfind("08", 0) == 0)
        return "与数据库服务器的连接断开了，刚才的操作可能没有完成。"
               "请检查网络后再试一次；保存之前请核对数据是否已经保存。";
    // The missing file's own text already says what to do.
    if (state.empty() || state == DbError::kMissingFile) return {};
    if (state == "23503") return kInUseMessage;
    if (state == "23514") return kOutOfRangeMessage;
    if (state.rfind("23", 0) == 0) return kConstraintMessage;
    if (state.rfind("22", 0) == 0) return kDataMessage;
    return kProgramFaultMessage;
}

}  // namespace

std::string ClerkMessage(const DbError& e, const std::string& screenName) {
    // A check of the schema's own that refuses a change says why in its own words.
    if (e.sqliteCode() == SQLITE_CONSTRAINT_TRIGGER || e.sqlState() == "P0001") return {};
    if (e.sqliteCode() != 0) return sqliteMessage(e.sqliteCode());
    return serverMessage(e.sqlState(), screenName);
}

}  // namespace korvell::db
