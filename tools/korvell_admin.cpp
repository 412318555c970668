// korvell-admin: prepares what the Korvell program needs before its first start. It writes
// path.ini, creates the schema and seed rows in the database path.ini names, brings an earlier
// build's database up to this build's views, indexes and rights, runs single
// statements against that database through the program's own data layer, sets operator
// passwords and hashes passwords an earlier installation kept in the clear.

#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/connection.h"
#include "db/error.h"
#include "db/quoting.h"
#include "schema/integrity.h"
#include "schema/roles.h"
#include "schema/schema.h"
#include "state/data_module.h"
#include "state/passwords.h"
#include "state/settings.h"
#include "state/user_settings.h"
#include "tools/database_ops.h"
#include "tools/demo_data.h"

namespace fs = std::filesystem;
using namespace korvell;

namespace {

// Exit statuses: 0 also covers help that was asked for, 1 is a command that was understood but
// refused or failed, and 2 is a command line that could not be used. Scripts can tell a typing
// mistake from a database failure by them.
constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr int kUsage = 2;

constexpr const char* kMainHelp =
    "usage: korvell-admin COMMAND [OPTIONS]\n"
    "\n"
    "Commands:\n"
    "  config   write path.ini (database, last operator; never a password)\n"
    "  setup-roles  create a server database's owner, group and administrator roles\n"
    "  init     create the tables, views and seed rows in the configured database\n"
    "  upgrade  bring a database made by an earlier build up to this build\n"
    "  sql      run one statement against the configured database and print the result\n"
    "  passwd   set an operator's password\n"
    "  operator add an operator or set his rights (on a server, as 权限设置 does)\n"
    "  hash-passwords  store every password still kept in the clear as a hash\n"
    "  demo     fill an empty database with a small demonstration factory\n"
    "  backup   copy the configured database to a file while the workstations work on\n"
    "  restore  put a backup in place of the configured (empty) database\n"
    "  copy     move the embedded database to a PostgreSQL server\n"
    "\n"
    "FILE (--ini) defaults to the file the program reads: path.ini beside the program when it\n"
    "is there, otherwise the user's own $XDG_CONFIG_HOME/korvell/path.ini\n"
    "(~/.config/korvell/path.ini). Every command says which file it used.\n"
    "Run 'korvell-admin COMMAND --help' for the options of a command.\n";

constexpr const char* kConfigHelp =
    "usage: korvell-admin config [--ini FILE] --server VALUE [--user TEXT]\n"
    "\n"
    "Writes section [软件] of path.ini (GBK encoded), keeping every other section and key.\n"
    "  --server VALUE   \"路径\": an SQLite file (a value ending in .db or holding a path\n"
    "                   separator; a relative path is taken from the folder of path.ini), or\n"
    "                   a PostgreSQL server written host or host:port (database wqdata, where\n"
    "                   each operator logs in as a role of his own with his own password)\n"
    "  --user TEXT      \"用户\": the operator code the login screen shows first\n"
    "--user left out keeps the value the file already has (empty when it has none).\n"
    "path.ini holds no password: a \"sa\" an earlier version wrote is removed.\n"
    "path.ini is written readable by its owner only.\n";

constexpr const char* kSetupRolesHelp =
    "usage: korvell-admin setup-roles [--ini FILE] [--database NAME] (--superuser NAME |\n"
    "                                 --owner-user NAME)\n"
    "\n"
    "Run once on a new server database, before init: creates the role that owns every object\n"
    "(NAME#owner, which cannot log in), a group role per right of the rights catalogue\n"
    "(NAME#0101 ...), the base role every operator is a member of (NAME#base), and the\n"
    "administrator's login role NAME_admin, where NAME is the database's name (wqdata). The\n"
    "schema is handed to the owner; PUBLIC loses CREATE on it and CONNECT on the database.\n"
    "--superuser names a superuser; --owner-user NAME instead a role that may create roles\n"
    "and owns the database.\n"
    "Reads two passwords, each asked for on the terminal without echo or read as one line\n"
    "from standard input: the superuser's, then the one to give the administrator admin.\n";

constexpr const char* kOperatorHelp =
    "usage: korvell-admin operator add [--ini FILE] [--database NAME] CODE NAME [--right QXID]...\n"
    "       korvell-admin operator rights [--ini FILE] [--database NAME] CODE QXID...\n"
    "\n"
    "What 权限设置 does, for scripts, on a server database. add: a new operator (his role),\n"
    "his list of rights as 初始权限 makes it, the rights given ticked, and a password he\n"
    "changes at his first login. rights: exactly the rights given ticked for the operator,\n"
    "every other cleared. Reads the administrator admin's password, then (add) the new\n"
    "operator's, each from the terminal without echo or as one line of standard input.\n";

constexpr const char* kInitHelp =
    "usage: korvell-admin init [--ini FILE] [--force]\n"
    "\n"
    "Creates every table, view and seed row in the database path.ini names (an SQLite file\n"
    "is created when missing). A database that already holds tables is refused unless\n"
    "--force is given, which drops the program's tables and views and creates them again\n"
    "(all data is lost).\n";

constexpr const char* kUpgradeHelp =
    "usage: korvell-admin upgrade [--ini FILE]\n"
    "\n"
    "Brings the configured database, made by an earlier build, up to this build, in one\n"
    "transaction: every view (and its triggers) is created again from this build's text,\n"
    "every index this build has and the database lacks is added, and every right of this\n"
    "build's catalogue the database lacks is added and granted to the operator admin (the\n"
    "other operators get it through the rights screen). Tables and data rows are not touched;\n"
    "a second run adds nothing. A database without tables or with another version row is\n"
    "refused. Run it once after installing a new version, from one workstation, while the\n"
    "others are closed. Prints what it did.\n";

constexpr const char* kSqlHelp =
    "usage: korvell-admin sql [--ini FILE] [--user CODE] STATEMENT\n"
    "\n"
    "Runs one statement (it may span lines; several arguments are joined with blanks; none\n"
    "reads it from standard input) in the program's own dialect against the database\n"
    "path.ini names. A result is printed as tab-separated lines under a line of column\n"
    "names, NULL as empty text. A statement without a result prints nothing on standard\n"
    "output and \"N rows affected\" on standard error. On failure the database's message\n"
    "goes to standard error and the exit status is 1.\n"
    "On a server the statement runs as the operator CODE (--user, required there), with his\n"
    "rights only; his password is asked for on the terminal without echo, or read as one\n"
    "line from standard input.\n";

constexpr const char* kPasswdHelp =
    "usage: korvell-admin passwd [--ini FILE] USER [PASSWORD]\n"
    "\n"
    "Sets the password of the operator whose code is USER (stored as a salted hash). Without\n"
    "PASSWORD it is asked for twice on the terminal without echo (or read as one line from\n"
    "standard input when that is not a terminal). An empty password means no password.\n"
    "On a server the administrator admin's password is read first, and the password set is a\n"
    "one-time one: the operator must change it at his next login.\n";

constexpr const char* kHashPasswordsHelp =
    "usage: korvell-admin hash-passwords [--ini FILE]\n"
    "\n"
    "Replaces every operator password still stored in the clear (data moved from an earlier\n"
    "installation, or set with SQL) by its salted hash, in one transaction; the operators log\n"
    "in with the same passwords as before. Empty passwords and hashes stay as they are; the\n"
    "program itself also hashes a plain password at its owner's next login. Prints how many\n"
    "passwords were hashed.\n";

constexpr const char* kDemoHelp =
    "usage: korvell-admin demo [--ini FILE] [--scale N]\n"
    "\n"
    "Fills the configured database, which must hold the schema and nothing else (run 'init'\n"
    "first), with a small garment factory to try the program on: customers, suppliers, the\n"
    "category tree, yarns, fabrics and accessories, colours and sizes, processes, operators\n"
    "with rights (no passwords), and orders carried through review, route, bill of\n"
    "materials, the five plans, purchase, receipts, issues and progress reports, dated up to\n"
    "today. --scale N makes N times as many orders (12 each) and more master data. Prints the\n"
    "rows written per table.\n";

constexpr const char* kBackupHelp =
    "usage: korvell-admin backup [--ini FILE] BACKUP\n"
    "\n"
    "Writes a consistent copy of the configured database to BACKUP while the workstations go\n"
    "on working. An embedded database is copied with SQLite's online backup and checked\n"
    "(integrity_check); a server database is written by pg_dump in its custom format (package\n"
    "postgresql-client), in the same snapshot the counts are read in. Prints the rows per\n"
    "table. BACKUP is replaced only once the new copy is complete.\n";

constexpr const char* kRestoreHelp =
    "usage: korvell-admin restore [--ini FILE] [--force] BACKUP\n"
    "\n"
    "Puts BACKUP (made by 'backup' from the same kind of database) in place of the configured\n"
    "database. A database that already has tables is refused unless --force is given, which\n"
    "replaces everything in it (all data is lost). Prints the rows per table. Workstations\n"
    "should be closed while a database is restored.\n";

constexpr const char* kCopyHelp =
    "usage: korvell-admin copy [--ini FILE] --to HOST[:PORT] [--password TEXT] [--yes]\n"
    "\n"
    "Copies every table of the configured embedded database into the PostgreSQL database\n"
    "wqdata (role wq) on HOST, in one transaction: the server database must have been made\n"
    "with 'init' and hold no data yet (a database with data is refused). Keys are kept and\n"
    "the server's counters set past them; the rows per table are compared before the copy is\n"
    "committed. The password of role wq is asked for on the terminal without echo (or read\n"
    "as one line from standard input). On success it offers to switch path.ini to the\n"
    "server (--yes switches without asking; from standard input a line 'y' answers yes).\n"
    "The embedded database stays as it is.\n";

struct Options {
    bool help = false;
    std::optional<std::string> ini;
    std::optional<std::string> server;
    std::optional<std::string> password;
    std::optional<std::string> user;
    std::optional<std::string> scale;
    std::optional<std::string> to;
    std::optional<std::string> superuser;
    std::optional<std::string> database;
    std::vector<std::string> rights;
    bool force = false;
    bool yes = false;
    std::vector<std::string> positional;
};

// Deliberately not derived from std::exception: main has a separate handler that adds the hint
// about --help and returns 2. Thrown as a std::runtime_error, the same mistake would end with
// status 1.
struct UsageError {
    std::string message;
};

// Parses args[first..] for one command; allowed lists the options with a value it takes.
Options parseOptions(const std::vector<std::string>& args, std::size_t first,
                     std::initializer_list<std::string_view> allowed, bool allowForce) {
    Options o;
    auto takes = [&](std::string_view name) {
        for (std::string_view a : allowed) {
            if (a == name) return true;
        }
        return false;
    };
    bool onlyPositional = false;
    for (std::size_t i = first; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (onlyPositional || a.size() < 2 || a[0] != '-') {
            o.positional.push_back(a);
            continue;
        }
        if (a == "--") {
            onlyPositional = true;
            continue;
        }
        if (a == "--help" || a == "-h") {
            o.help = true;
            continue;
        }
        if (a == "--force" && allowForce) {
            o.force = true;
            continue;
        }
        if (a == "--yes" && takes("--yes")) {
            o.yes = true;
            continue;
        }
        std::string name = a;
        std::optional<std::string> value;
        if (auto eq = a.find('='); eq != std::string::npos) {
            name = a.substr(0, eq);
            value = a.substr(eq + 1);
        }
        if (!takes(name)) throw UsageError{"unknown option " + name};
        if (!value) {
            if (i + 1 >= args.size()) throw UsageError{"option " + name + " needs a value"};
            value = args[++i];
        }
        if (name == "--ini") o.ini = *value;
        if (name == "--server") o.server = *value;
        if (name == "--password") o.password = *value;
        if (name == "--user") o.user = *value;
        if (name == "--scale") o.scale = *value;
        if (name == "--to") o.to = *value;
        // A role that may create roles and owns the database does as well as a superuser.
        if (name == "--superuser" || name == "--owner-user") o.superuser = *value;
        if (name == "--database") o.database = *value;
        if (name == "--right") o.rights.push_back(*value);
    }
    return o;
}

// The path given with --ini is made absolute from the current folder and cleaned of "." and ".."
// parts by its text alone. Callers rely on this: parent_path() then gives a full folder for
// relative database files, and cmdConfig compares the result with the user's own path.ini.
fs::path iniPath(const Options& o) {
    return o.ini ? fs::absolute(fs::path(*o.ini)).lexically_normal() : state::defaultIniPath();
}

// One password: from the terminal without echo, or one line of standard input.
std::string readSecret(const std::string& prompt);

// The server database's name (and the prefix of its roles).
std::string databaseOf(const Options& o) {
    return o.database ? *o.database : std::string(schema::kDatabaseRolePrefix);
}

// Who a command connects to a server as. The program's own database has no shared password:
// an administrator's command logs in as admin (acting as the owner where it changes objects),
// a statement as the operator it names.
enum class As { Owner, Administrator, Operator };

std::unique_ptr<db::Connection> openServerAs(const std::string& server, const Options& o, As as,
                                             const std::string& code = "admin") {
    const std::string database = databaseOf(o);
    const schema::RoleNames roles{database};
    const std::string who = as == As::Operator ? code : std::string("admin");
    const std::string password = readSecret("Password of operator " + who + ": ");
    auto conn = db::Connection::openPostgres(
        db::postgresConnInfo(server, password, database, roles.operatorRole(who)));
    if (as == As::Owner) conn->execNative("SET ROLE " + db::quoteNativeIdent(roles.owner()));
    return conn;
}

// The database path.ini names. A relative SQLite path is taken from the folder of path.ini,
// which is the program's folder when path.ini sits where the program reads it.
// Only `init` makes a missing embedded file (and its folder); every other command reports it.
std::unique_ptr<db::Connection> openConfigured(const fs::path& ini, const Options& o,
                                               As as = As::Owner,
                                               const std::string& code = "admin",
                                               bool create = false) {
    state::ConnectionSettings s = state::readConnectionSettings(ini);
    if (s.server.empty()) {
        throw std::runtime_error(ini.string() +
                                 " names no database (key 路径 of section 软件); run "
                                 "'korvell-admin config --server VALUE' first");
    }
    if (state::namesSqliteFile(s.server)) {
        if (create)
            fs::create_directories(
                state::sqliteFilePath(s.server, ini.parent_path()).parent_path());
        return state::openDatabase(s.server, std::string(), ini.parent_path(), create);
    }
    return openServerAs(s.server, o, as, code);
}

bool configuredIsServer(const fs::path& ini) {
    const state::ConnectionSettings s = state::readConnectionSettings(ini);
    return !s.server.empty() && !state::namesSqliteFile(s.server);
}

// Declared ahead because askDatabasePassword needs it, while its body stands further down beside
// askPassword.
std::string readHidden(const char* prompt);

int cmdConfig(const Options& o) {
    if (o.help) {
        std::cout << kConfigHelp;
        return kOk;
    }
    if (!o.positional.empty()) throw UsageError{"unexpected argument " + o.positional.front()};
    if (!o.server || o.server->empty()) throw UsageError{"config needs --server VALUE"};
    // One line per key in path.ini: a line break would end the value and start another key.
    for (const std::optional<std::string>* v : {&o.server, &o.password, &o.user})
        if (*v && (*v)->find_first_of("\r\n") != std::string::npos)
            throw UsageError{"a value of config may not hold a line break"};
    const fs::path ini = iniPath(o);
    state::ConnectionSettings s = state::readConnectionSettings(ini);
    s.server = *o.server;
    // The program takes a relative file from its own folder, this tool from the folder of
    // path.ini: the same folder for a path.ini beside the program, but not for the user's own
    // file, which therefore names the file in full.
    if (state::namesSqliteFile(s.server) && ini == state::userIniPath() &&
        state::sqliteFilePath(s.server, {}).is_relative())
        s.server = state::sqliteFilePath(s.server, ini.parent_path()).string();
    if (o.password)
        throw UsageError{"path.ini keeps no password: each operator logs in with his own"};
    s.scrambledPassword.clear();
    if (o.user) s.user = *o.user;
    state::writeConnectionSettings(ini, s);
    std::cout << "wrote " << ini.string() << "\n";
    return kOk;
}

int cmdInit(const Options& o) {
    if (o.help) {
        std::cout << kInitHelp;
        return kOk;
    }
    if (!o.positional.empty()) throw UsageError{"unexpected argument " + o.positional.front()};
    const fs::path ini = iniPath(o);
    std::cout << "settings: " << ini.string() << "\n" << std::flush;
    auto conn = openConfigured(ini, o, As::Owner, "admin", true);
    if (schema::hasTables(*conn)) {
        if (!o.force) {
            std::cerr << "korvell-admin: the database already has tables; nothing was changed.\n"
                         "Use 'korvell-admin init --force' to drop everything and create it "
                         "again (all data is lost).\n";
            return kFailed;
        }
        schema::dropSchema(*conn);
    }
    schema::createSchema(*conn);
    schema::addIntegrity(*conn);
    if (conn->backend() == db::Backend::PostgreSQL)
        schema::secureSchema(*conn, schema::RoleNames{databaseOf(o)});
    std::cout << "created the schema (version " << schema::kDatabaseVersion << ")\n";
    return kOk;
}

std::string joined(const std::vector<std::string>& items) {
    if (items.empty()) return "none";
    std::string out;
    for (const std::string& i : items) out += (out.empty() ? "" : ", ") + i;
    return out;
}

int convertSharedDatabase(const fs::path& ini, const Options& o);

int cmdUpgrade(const Options& o) {
    if (o.help) {
        std::cout << kUpgradeHelp;
        return kOk;
    }
    if (!o.positional.empty()) throw UsageError{"unexpected argument " + o.positional.front()};
    const fs::path ini = iniPath(o);
    std::cout << "settings: " << ini.string() << "\n" << std::flush;
    if (o.superuser && configuredIsServer(ini)) return convertSharedDatabase(ini, o);
    auto conn = openConfigured(ini, o);
    schema::UpgradeReport done;
    try {
        done = schema::UpgradeSchema(*conn);
    } catch (const schema::UpgradeError& e) {
        std::cerr << "korvell-admin: " << e.what() << "\n";
        return kFailed;
    }
    if (!schema::hasIntegrity(*conn)) {
        const std::vector<std::string> broken = schema::addIntegrity(*conn);
        if (!broken.empty()) {
            std::cerr << "korvell-admin: these rows break the database's rules, so its keys and "
                         "checks were not added (the rest of the upgrade was):\n";
            for (const std::string& b : broken) std::cerr << "  " << b << "\n";
            return kFailed;
        }
        std::cout << "keys and checks added\n";
    }
    if (conn->backend() == db::Backend::PostgreSQL)
        schema::secureSchema(*conn, schema::RoleNames{databaseOf(o)});
    std::vector<std::string> rights;
    for (const auto& [id, name] : done.rightsAdded) rights.push_back(id + " " + name);
    std::cout << "views: " << done.views << ", view triggers: " << done.viewTriggers << "\n"
              << "mark columns added: " << joined(done.columnsAdded) << "\n"
              << "tables added: " << joined(done.tablesAdded) << "\n"
              << "columns added: " << joined(done.tableColumnsAdded) << "\n"
              << "indexes added: " << joined(done.indexesAdded) << "\n"
              << "rights added: " << joined(rights) << "\n";
    return kOk;
}

int cmdSql(const Options& o) {
    if (o.help) {
        std::cout << kSqlHelp;
        return kOk;
    }
    std::string statement;
    if (o.positional.empty()) {
        statement.assign(std::istreambuf_iterator<char>(std::cin), {});
    } else {
        for (const std::string& p : o.positional) {
            if (!statement.empty()) statement += ' ';
            statement += p;
        }
    }
    if (statement.find_first_not_of(" \t\r\n") == std::string::npos) {
        throw UsageError{"sql needs a STATEMENT"};
    }
    const fs::path ini = iniPath(o);
    if (configuredIsServer(ini) && !o.user)
        throw UsageError{"on a server sql runs as an operator: give --user CODE"};
    auto conn = openConfigured(ini, o, As::Operator, o.user ? *o.user : std::string());
    db::ResultSet rs;
    try {
        rs = conn->exec(statement);
    } catch (const db::DbError& e) {
        // The database's own message, nothing added: scripts may match on it.
        std::cerr << e.what() << "\n";
        return kFailed;
    }
    if (!rs.hasColumns()) {
        std::cerr << rs.affected << (rs.affected == 1 ? " row" : " rows") << " affected\n";
        return kOk;
    }
    std::string out;
    for (std::size_t c = 0; c < rs.columns.size(); ++c) {
        if (c) out += '\t';
        out += rs.columns[c].name;
    }
    out += '\n';
    for (std::size_t r = 0; r < rs.rowCount(); ++r) {
        for (std::size_t c = 0; c < rs.columns.size(); ++c) {
            if (c) out += '\t';
            out += rs.at(r, c).asString();
        }
        out += '\n';
    }
    std::cout << out;
    return kOk;
}

// One line from the terminal with echo off.
std::string readHidden(const char* prompt) {
    // Prompts go to standard error, which keeps them out of output that is redirected to a file.
    std::cerr << prompt << std::flush;
    termios old{};
    // tcgetattr fails when standard input is not a terminal. The line is then read without
    // touching any terminal setting, and there is nothing to put back.
    const bool tty = ::tcgetattr(STDIN_FILENO, &old) == 0;
    if (tty) {
        // A changed copy is used so that the old settings stay whole for putting back after the
        // read. Clearing ECHO alone leaves line editing on, so backspace still works while typing.
        termios quiet = old;
        quiet.c_lflag &= ~static_cast<tcflag_t>(ECHO);
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &quiet);
    }
    std::string line;
    std::getline(std::cin, line);
    if (tty) {
        ::tcsetattr(STDIN_FILENO, TCSAFLUSH, &old);
        // The Enter that ended the line was not echoed either, so the cursor is moved on by hand;
        // otherwise the next prompt would continue on the same line.
        std::cerr << "\n";
    }
    return line;
}

std::string readSecret(const std::string& prompt) {
    if (::isatty(STDIN_FILENO)) return readHidden(prompt.c_str());
    std::string line;
    if (!std::getline(std::cin, line)) throw std::runtime_error("no password on standard input");
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// A new password: twice on the terminal, or one line of standard input.
std::string readNewSecret(const std::string& prompt) {
    if (!::isatty(STDIN_FILENO)) return readSecret(prompt);
    std::string first = readHidden(prompt.c_str());
    std::string second = readHidden("Type it again: ");
    if (first != second) throw std::runtime_error("the two passwords differ; nothing was changed");
    if (first.empty()) throw std::runtime_error("an empty password; nothing was changed");
    return first;
}

// Unlike askDatabasePassword, this has no "keep the stored one" answer. Pressing Enter at both
// prompts gives two equal empty texts, which are returned as an empty password.
std::string askPassword(const std::string& user) {
    if (!::isatty(STDIN_FILENO)) {
        std::string line;
        std::getline(std::cin, line);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    }
    std::string first = readHidden(("New password for " + user + ": ").c_str());
    std::string second = readHidden("Type it again: ");
    if (first != second) throw std::runtime_error("the two passwords differ; nothing was changed");
    return first;
}

int cmdPasswd(const Options& o) {
    if (o.help) {
        std::cout << kPasswdHelp;
        return kOk;
    }
    if (o.positional.empty() || o.positional.size() > 2) {
        throw UsageError{"passwd needs USER and at most one PASSWORD"};
    }
    const std::string& user = o.positional[0];
    const fs::path ini = iniPath(o);
    const bool server = configuredIsServer(ini);
    auto conn = openConfigured(ini, o, As::Administrator);
    db::ResultSet found = conn->exec("select yhbm from yhb where yhbm=" + db::quoteLiteral(user));
    if (found.rowCount() == 0) {
        std::cerr << "korvell-admin: there is no operator with the code '" << user << "'\n";
        return kFailed;
    }
    const std::string password = o.positional.size() == 2 ? o.positional[1] : askPassword(user);
    if (server) {
        if (password.empty())
            throw std::runtime_error("on a server every operator needs a password");
        schema::setOperatorPassword(*conn, user, conn->passwordVerifier(password, user));
        std::cout << "set a one-time password for " << user
                  << " (to be changed at the next login)\n";
        return kOk;
    }
    conn->exec("update yhb set yhmm=" + db::quoteLiteral(state::HashPassword(password)) +
               " where yhbm=" + db::quoteLiteral(user));
    std::cout << (password.empty() ? "cleared the password of " : "set the password of ") << user
              << "\n";
    return kOk;
}

int cmdHashPasswords(const Options& o) {
    if (o.help) {
        std::cout << kHashPasswordsHelp;
        return kOk;
    }
    if (!o.positional.empty()) throw UsageError{"hash-passwords takes no arguments"};
    if (configuredIsServer(iniPath(o)))
        throw std::runtime_error("on a server the passwords are the operators' roles'");
    auto conn = openConfigured(iniPath(o), o);
    db::Transaction tx(*conn);
    db::ResultSet rows = conn->exec("select yhbm, yhmm from yhb");
    int hashed = 0;
    for (std::size_t i = 0; i < rows.rowCount(); ++i) {
        const std::string code = rows.at(i, 0).asString();
        const std::string stored = rows.at(i, 1).asString();
        if (!state::IsPlainPassword(stored)) continue;
        // Only while it still is that text (a login may have hashed it meanwhile).
        conn->exec("update yhb set yhmm=" + db::quoteLiteral(state::HashPassword(stored)) +
                   " where yhbm=" + db::quoteLiteral(code) +
                   " and yhmm=" + db::quoteLiteral(stored));
        ++hashed;
    }
    tx.commit();
    std::cout << "hashed " << hashed << (hashed == 1 ? " password" : " passwords") << "\n";
    return kOk;
}

std::string configuredServer(const fs::path& ini) {
    const state::ConnectionSettings s = state::readConnectionSettings(ini);
    if (s.server.empty() || state::namesSqliteFile(s.server))
        throw std::runtime_error(ini.string() +
                                 " names no server; run 'korvell-admin config --server "
                                 "HOST[:PORT]' first");
    return s.server;
}

int cmdSetupRoles(const Options& o) {
    if (o.help) {
        std::cout << kSetupRolesHelp;
        return kOk;
    }
    if (!o.positional.empty()) throw UsageError{"unexpected argument " + o.positional.front()};
    if (!o.superuser || o.superuser->empty())
        throw UsageError{"setup-roles needs --superuser NAME (or --owner-user NAME)"};
    const fs::path ini = iniPath(o);
    std::cout << "settings: " << ini.string() << "\n" << std::flush;
    const std::string server = configuredServer(ini);
    const std::string database = databaseOf(o);
    const std::string superPassword = readSecret("Password of " + *o.superuser + ": ");
    const std::string adminPassword = readNewSecret("Password to give operator admin: ");
    auto conn = db::Connection::openPostgres(
        db::postgresConnInfo(server, superPassword, database, *o.superuser));
    const schema::RoleNames roles{database};
    if (schema::ownerRoleExists(*conn, roles)) {
        std::cerr << "korvell-admin: the roles of " << database
                  << " exist already; nothing was changed\n";
        return kFailed;
    }
    schema::setupRoles(*conn, roles,
                       conn->passwordVerifier(adminPassword, roles.operatorRole("admin")), true);
    std::cout << "created the roles " << roles.owner() << ", " << roles.base() << ", "
              << roles.right("0101") << " ... and the administrator's "
              << roles.operatorRole("admin") << "\n";
    return kOk;
}

// The operator's rights rows as 初始权限 makes them (fresh), then exactly the given ones ticked.
void setRights(db::Connection& conn, const std::string& code,
               const std::vector<std::string>& rights, bool fresh) {
    const std::string c = db::quoteLiteral(code);
    for (const std::string& r : rights)
        if (conn.execNative("SELECT 1 FROM qxml WHERE qxid = " + db::quoteLiteral(r)).rowCount() ==
            0)
            throw std::runtime_error("there is no right " + r + " in the catalogue (qxml)");
    if (fresh)
        conn.execNative("INSERT INTO yhqx (yhid, qxid, sfqx) SELECT " + c +
                        ", qxid, 0 FROM yhqx WHERE yhid = 'admin' AND qxid NOT LIKE '0%'");
    db::ResultSet rows = conn.execNative("SELECT qxid, sfqx FROM yhqx WHERE yhid = " + c);
    for (std::size_t i = 0; i < rows.rowCount(); ++i) {
        const std::string qxid = rows.at(i, 0).asString();
        const bool on = std::find(rights.begin(), rights.end(), qxid) != rights.end();
        if ((rows.at(i, 1).asInt() == 1) != on)
            conn.execNative("UPDATE yhqx SET sfqx = " + std::string(on ? "1" : "0") +
                            " WHERE yhid = " + c + " AND qxid = " + db::quoteLiteral(qxid));
    }
    for (const std::string& r : rights)
        conn.execNative("INSERT INTO yhqx (yhid, qxid, sfqx) SELECT " + c + ", " +
                        db::quoteLiteral(r) +
                        ", 1 WHERE NOT EXISTS (SELECT 1 FROM yhqx WHERE yhid = " + c +
                        " AND qxid = " + db::quoteLiteral(r) + ")");
}

int cmdOperator(const std::vector<std::string>& args) {
    const std::string sub = args.size() > 2 ? args[2] : std::string();
    if (sub == "--help" || sub == "-h") {
        std::cout << kOperatorHelp;
        return kOk;
    }
    if (sub != "add" && sub != "rights") throw UsageError{"operator add or operator rights"};
    const Options o = parseOptions(args, 3, {"--ini", "--database", "--right"}, false);
    if (o.help) {
        std::cout << kOperatorHelp;
        return kOk;
    }
    std::vector<std::string> rights = o.rights;
    std::string code, name;
    if (sub == "add") {
        if (o.positional.size() != 2) throw UsageError{"operator add needs CODE NAME"};
        code = o.positional[0];
        name = o.positional[1];
    } else {
        if (o.positional.empty()) throw UsageError{"operator rights needs CODE QXID..."};
        code = o.positional[0];
        rights.insert(rights.end(), o.positional.begin() + 1, o.positional.end());
    }
    const fs::path ini = iniPath(o);
    std::cout << "settings: " << ini.string() << "\n" << std::flush;
    if (!configuredIsServer(ini))
        throw std::runtime_error(
            "operator works on a server database; on an embedded one use the program's 权限设置");
    auto conn = openConfigured(ini, o, As::Administrator);
    db::Transaction tx(*conn);
    const std::string c = db::quoteLiteral(code);
    const bool exists =
        conn->execNative("SELECT 1 FROM yhb WHERE lower(yhbm) = lower(" + c + ")").rowCount() > 0;
    if (sub == "add") {
        if (exists) throw std::runtime_error("the operator " + code + " exists already");
        const std::string password = readNewSecret("Password for operator " + code + ": ");
        conn->execNative("INSERT INTO yhb (yhbm, yhxm, yhmm) VALUES (" + c + ", " +
                         db::quoteLiteral(name) + ", '')");
        setRights(*conn, code, rights, true);
        schema::setOperatorPassword(*conn, code, conn->passwordVerifier(password, code));
    } else {
        if (!exists) throw std::runtime_error("there is no operator " + code);
        setRights(*conn, code, rights, false);
    }
    tx.commit();
    std::cout << (sub == "add" ? "added operator " : "set the rights of ") << code << ": "
              << joined(rights) << "\n";
    return kOk;
}

// An earlier version's shared database (every workstation on one role) turned into one the
// server guards: roles, the tables handed to the owner, this build's views and indexes, keys
// and checks (after a check of the rows, which changes nothing when one breaks them), grants
// from the ticked rights, and a one-time password per operator, printed once.
int convertSharedDatabase(const fs::path& ini, const Options& o) {
    const std::string server = configuredServer(ini);
    const std::string database = databaseOf(o);
    const schema::RoleNames roles{database};
    const std::string superPassword = readSecret("Password of " + *o.superuser + ": ");
    auto conn = db::Connection::openPostgres(
        db::postgresConnInfo(server, superPassword, database, *o.superuser));
    if (!schema::hasTables(*conn)) {
        std::cerr << "korvell-admin: the database has no tables; nothing was changed\n";
        return kFailed;
    }
    const std::vector<std::string> broken = schema::integrityViolations(*conn);
    if (!broken.empty()) {
        std::cerr << "korvell-admin: these rows break the database's rules; nothing was "
                     "changed:\n";
        for (const std::string& b : broken) std::cerr << "  " << b << "\n";
        return kFailed;
    }
    std::map<std::string, std::string> once;
    {
        db::Transaction tx(*conn);
        if (!schema::ownerRoleExists(*conn, roles))
            schema::setupRoles(
                *conn, roles,
                conn->passwordVerifier(state::OneTimePassword(), roles.operatorRole("admin")),
                true);
        schema::handSchemaToOwner(*conn, roles);
        conn->execNative("SET ROLE " + db::quoteNativeIdent(roles.owner()));
        schema::UpgradeSchema(*conn);
        if (!schema::hasIntegrity(*conn)) schema::addIntegrity(*conn);
        schema::secureSchema(*conn, roles);
        db::ResultSet ops = conn->execNative("SELECT yhbm FROM yhb ORDER BY id");
        for (std::size_t i = 0; i < ops.rowCount(); ++i) {
            const std::string code = ops.at(i, 0).asString();
            const std::string password = state::OneTimePassword();
            schema::setOperatorPassword(*conn, code, conn->passwordVerifier(password, code));
            once[code] = password;
        }
        conn->execNative("RESET ROLE");
        tx.commit();
    }
    std::cout << "the server guards the database now. One-time passwords, shown this once "
                 "(each operator changes his at his next login):\n";
    for (const auto& [code, password] : once) std::cout << "  " << code << "\t" << password << "\n";
    return kOk;
}

// The map is ordered by key, so tables are listed by name and not in the order they were written.
// Demo, backup, restore and copy share this, which makes their lists easy to compare.
void printCounts(const std::map<std::string, std::int64_t>& counts) {
    for (const auto& [table, rows] : counts)
        std::cout << "  " << table << "\t" << rows << (rows == 1 ? " row" : " rows") << "\n";
}

int cmdDemo(const Options& o) {
    if (o.help) {
        std::cout << kDemoHelp;
        return kOk;
    }
    if (!o.positional.empty()) throw UsageError{"unexpected argument " + o.positional.front()};
    int scale = 1;
    if (o.scale) {
        const std::string& t = *o.scale;
        auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), scale);
        if (t.empty() || ec != std::errc() || end != t.data() + t.size() || scale < 1)
            throw UsageError{"--scale needs a whole number of 1 or more"};
    }
    const fs::path ini = iniPath(o);
    auto conn = openConfigured(ini, o);
    if (!schema::hasTables(*conn)) {
        std::cerr << "korvell-admin: the database has no tables; run 'korvell-admin init' first\n";
        return kFailed;
    }
    std::cout << "settings: " << ini.string() << "\n" << std::flush;
    const bool tty = ::isatty(STDERR_FILENO);
    std::map<std::string, std::int64_t> counts;
    try {
        counts = demo::FillDemo(
            *conn, scale, [tty](std::string_view step, std::size_t done, std::size_t total) {
                if (!tty || total == 0) return;
                std::cerr << "\r" << step << " " << done << "/" << total << std::flush;
            });
    } catch (const demo::DemoError& e) {
        std::cerr << "korvell-admin: " << e.what() << "; nothing was changed\n";
        return kFailed;
    }
    if (tty) std::cerr << "\n";
    std::cout << "wrote the demo data:\n";
    printCounts(counts);
    return kOk;
}

// The database path.ini names, for the commands that handle the database as a whole.
struct Configured {
    fs::path ini;
    std::string server;
    bool embedded = false;
    fs::path file;  // the SQLite file when embedded
};

Configured readConfigured(const Options& o) {
    Configured c;
    c.ini = iniPath(o);
    std::cout << "settings: " << c.ini.string() << "\n";
    state::ConnectionSettings s = state::readConnectionSettings(c.ini);
    if (s.server.empty()) {
        throw std::runtime_error(c.ini.string() +
                                 " names no database (key 路径 of section 软件); run "
                                 "'korvell-admin config --server VALUE' first");
    }
    c.server = s.server;
    c.embedded = state::namesSqliteFile(s.server);
    if (c.embedded) c.file = state::sqliteFilePath(s.server, c.ini.parent_path());
    std::cout << "database: " << (c.embedded ? c.file.string() : s.server + " (wqdata)") << "\n"
              << std::flush;
    return c;
}

// The administrator's login to the configured server database, his password read now.
ops::ServerLogin adminLogin(const Configured& c, const Options& o) {
    const std::string database = databaseOf(o);
    ops::ServerLogin login;
    login.server = c.server;
    login.database = database;
    login.user = schema::RoleNames{database}.operatorRole("admin");
    login.password = readSecret("Password of operator admin: ");
    return login;
}

int cmdBackup(const Options& o) {
    if (o.help) {
        std::cout << kBackupHelp;
        return kOk;
    }
    if (o.positional.size() != 1) throw UsageError{"backup needs one BACKUP file"};
    const fs::path target = fs::absolute(o.positional[0]).lexically_normal();
    const Configured c = readConfigured(o);
    const ops::TableCounts counts = c.embedded ? ops::BackupSqlite(c.file, target)
                                               : ops::BackupPostgres(adminLogin(c, o), target);
    std::cout << "backed up to " << target.string() << ":\n";
    printCounts(counts);
    return kOk;
}

int cmdRestore(const Options& o) {
    if (o.help) {
        std::cout << kRestoreHelp;
        return kOk;
    }
    if (o.positional.size() != 1) throw UsageError{"restore needs one BACKUP file"};
    const fs::path backup = fs::absolute(o.positional[0]).lexically_normal();
    if (!fs::exists(backup)) throw std::runtime_error(backup.string() + " does not exist");
    const Configured c = readConfigured(o);
    ops::TableCounts counts;
    if (c.embedded) {
        counts = ops::RestoreSqlite(backup, c.file, o.force);
    } else {
        ops::ServerLogin login = adminLogin(c, o);
        const schema::RoleNames roles{login.database};
        login.setRole = roles.owner();
        counts = ops::RestorePostgres(login, backup, o.force);
        // A backup holds no grants: the restored tables get this database's.
        auto conn = db::Connection::openPostgres(
            db::postgresConnInfo(login.server, login.password, login.database, login.user));
        conn->execNative("SET ROLE " + db::quoteNativeIdent(roles.owner()));
        schema::secureSchema(*conn, roles);
    }
    std::cout << "restored " << backup.string() << ":\n";
    printCounts(counts);
    return kOk;
}

// A yes from the terminal, or a line "y"/"yes" on standard input.
bool confirm(const std::string& question) {
    std::cerr << question << " [y/N] " << std::flush;
    std::string line;
    // End of input counts as no, so an unattended run without an answer does not switch anything.
    if (!std::getline(std::cin, line)) {
        std::cerr << "\n";
        return false;
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The whole line has to match one of these words: "Yes" or "y " is a no, like an empty line.
    return line == "y" || line == "Y" || line == "yes" || line == "是";
}

int cmdCopy(const Options& o) {
    if (o.help) {
        std::cout << kCopyHelp;
        return kOk;
    }
    if (!o.positional.empty()) throw UsageError{"unexpected argument " + o.positional.front()};
    if (!o.to || o.to->empty()) throw UsageError{"copy needs --to HOST[:PORT]"};
    if (state::namesSqliteFile(*o.to))
        throw UsageError{"--to names a PostgreSQL server, written HOST or HOST:PORT"};
    const Configured c = readConfigured(o);
    if (!c.embedded) {
        std::cerr << "korvell-admin: the configured database is already on a server; copy "
                     "moves an embedded database\n";
        return kFailed;
    }
    if (o.password)
        throw UsageError{"--password is no more: the administrator's password is asked for"};
    auto source = db::Connection::openSqlite(c.file.string());
    auto target = openServerAs(*o.to, o, As::Owner);
    std::vector<std::string> skipped;
    const ops::TableCounts counts = ops::CopyDatabase(*source, *target, &skipped);
    std::cout << "copied to " << *o.to << " (rows per table, the same on both sides):\n";
    std::cout << "the operators log in to the server with passwords of their own: give each one "
                 "with 权限设置 (清除密码) or 'korvell-admin passwd CODE'\n";
    printCounts(counts);
    for (const std::string& t : skipped) std::cout << "  not copied: " << t << "\n";
    std::cout << std::flush;
    if (o.yes || confirm("Switch " + c.ini.string() + " to the server " + *o.to + "?")) {
        state::ConnectionSettings s = state::readConnectionSettings(c.ini);
        s.server = *o.to;
        s.scrambledPassword.clear();
        state::writeConnectionSettings(c.ini, s);
        std::cout << "switched " << c.ini.string() << " to " << *o.to << "\n";
    } else {
        std::cout << c.ini.string() << " still names the embedded database; switch later with "
                  << "'korvell-admin config --server " << *o.to << "'\n";
    }
    return kOk;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv, argv + argc);
    if (args.size() < 2) {
        std::cerr << kMainHelp;
        return kUsage;
    }
    const std::string& command = args[1];
    if (command == "--help" || command == "-h" || command == "help") {
        std::cout << kMainHelp;
        return kOk;
    }
    try {
        if (command == "config") {
            return cmdConfig(
                parseOptions(args, 2, {"--ini", "--server", "--password", "--user"}, false));
        }
        if (command == "setup-roles")
            return cmdSetupRoles(parseOptions(
                args, 2, {"--ini", "--database", "--superuser", "--owner-user"}, false));
        if (command == "init") return cmdInit(parseOptions(args, 2, {"--ini", "--database"}, true));
        if (command == "upgrade")
            return cmdUpgrade(parseOptions(args, 2, {"--ini", "--database", "--superuser"}, false));
        if (command == "sql")
            return cmdSql(parseOptions(args, 2, {"--ini", "--database", "--user"}, false));
        if (command == "passwd")
            return cmdPasswd(parseOptions(args, 2, {"--ini", "--database"}, false));
        if (command == "operator") return cmdOperator(args);
        if (command == "hash-passwords")
            return cmdHashPasswords(parseOptions(args, 2, {"--ini"}, false));
        if (command == "demo")
            return cmdDemo(parseOptions(args, 2, {"--ini", "--database", "--scale"}, false));
        if (command == "backup")
            return cmdBackup(parseOptions(args, 2, {"--ini", "--database"}, false));
        if (command == "restore")
            return cmdRestore(parseOptions(args, 2, {"--ini", "--database"}, true));
        if (command == "copy")
            return cmdCopy(parseOptions(
                args, 2, {"--ini", "--database", "--to", "--password", "--yes"}, false));
        std::cerr << "korvell-admin: unknown command '" << command << "'\n\n" << kMainHelp;
        return kUsage;
    } catch (const UsageError& e) {
        std::cerr << "korvell-admin " << command << ": " << e.message << "\n(see 'korvell-admin "
                  << command << " --help')\n";
        return kUsage;
    } catch (const std::exception& e) {
        std::cerr << "korvell-admin: " << e.what() << "\n";
        return kFailed;
    }
}
