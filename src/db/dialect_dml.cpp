/*
 * Reshapes the tokens of an UPDATE, INSERT or DELETE into a form both backends can take, leaving
 * the translation of names and expressions to the later writing step. A shape that is not
 * recognised goes back unchanged, and one whose meaning would be lost is refused with
 * unsupported(). Positions found through a Structure hold only for the token vector it was made
 * from, so rewriteUpdate and rewriteDelete build a new vector, while rewriteInsert, which edits in
 * place, matches parentheses itself.
 */
#include "db/dialect_rules.h"

// Rewrites on the tokens of one statement before it is written: UPDATE ... FROM, INSERT ...
// (SELECT ...) and DELETE without FROM.

namespace korvell::db::rules {

// ----------------------------------------------------------------------------------------
// Rewrites on the tokens of one statement, before it is written

std::size_t findTopLevel(const std::vector<Token>& t, const Structure& s, Kw kw, std::size_t from,
                         std::size_t to) {
    // A parenthesised group is jumped over as a whole: j lands on its closing parenthesis and the
    // loop steps past it. A FROM inside a subquery is therefore not found, and npos means the word
    // does not occur at this level in [from, to).
    for (std::size_t j = from; j < to; ++j) {
        if (t[j].isOp('('))
            j = s.match(j);
        else if (t[j].is(kw))
            return j;
    }
    return npos;
}

// The words that can open a join in a FROM list. OUTER is left out because it follows LEFT, RIGHT
// or FULL. rewriteUpdate also relies on this to see where an ON condition ends.
bool startsJoin(const Token& t) {
    return t.is(Kw::Join) || t.is(Kw::Inner) || t.is(Kw::Left) || t.is(Kw::Right) ||
           t.is(Kw::Full) || t.is(Kw::Cross);
}

// UPDATE t SET t.c = x.c FROM x WHERE t.k = x.k: neither backend takes a qualified column in
// SET, and neither joins the target again when the FROM list names it (UPDATE t ... FROM t
// INNER JOIN x ON ...), so the qualifier goes and such a join becomes a WHERE condition.
std::vector<Token> rewriteUpdate(const std::vector<Token>& t) {
    const std::size_t n = t.size();
    const Structure s = analyse(t);
    const std::size_t set = findTopLevel(t, s, Kw::Set, 1, n);
    // Only UPDATE name SET is handled. SET at another position means there is more than a single
    // plain name before it, and the statement is left alone.
    if (set != 2 || !isPlainName(t[1])) return t;
    const std::string_view target = t[1].name;
    const std::size_t from = findTopLevel(t, s, Kw::From, set + 1, n);
    const std::size_t where = findTopLevel(t, s, Kw::Where, from == npos ? set + 1 : from + 1, n);
    // The assignments run up to FROM, or to WHERE without a FROM, or to the end; the FROM list
    // runs up to WHERE or the end. Both ends are exclusive.
    const std::size_t setEnd = from != npos ? from : (where != npos ? where : n);
    const std::size_t fromEnd = where != npos ? where : n;

    // One table of the FROM list. The index ranges are half open and npos means absent. [begin,
    // end) covers the table with its alias and hints but not its ON condition, which has a range
    // of its own so that the two can be moved separately.
    struct Item {
        std::size_t begin = 0, end = 0;
        std::size_t connector = npos;  // the comma or first join word before it
        bool comma = false, innerJoin = false, otherJoin = false;
        std::size_t onBegin = npos, onEnd = npos;
        std::size_t tableIdx = npos, aliasIdx = npos;
    };
    std::vector<Item> items;
    if (from != npos) {
        std::size_t j = from + 1;
        // The comma or join word is read at the end of one round but belongs to the table of the
        // next, so it is carried over in this variable.
        Item next;
        while (j < fromEnd) {
            Item it = next;
            next = Item{};
            it.begin = j;
            if (t[j].isOp('(')) {
                j = s.match(j) + 1;
            } else if (isPlainName(t[j])) {
                it.tableIdx = j++;
                while (j + 1 < fromEnd && t[j].isOp('.') && isPlainName(t[j + 1])) {
                    // For dbo.t the index moves on to t, so the schema plays no part when the
                    // table is compared with the target.
                    it.tableIdx = j + 1;
                    j += 2;
                }
            } else {
                return t;  // a shape this rewrite does not know; leave it to the backend
            }
            if (j < fromEnd && t[j].is(Kw::As)) ++j;
            if (j < fromEnd && isPlainName(t[j])) it.aliasIdx = j++;
            if (j + 1 < fromEnd && t[j].is(Kw::With) && t[j + 1].isOp('('))
                j = s.match(j + 1) + 1;  // table hints such as (NOLOCK)
            it.end = j;
            if (j < fromEnd && t[j].is(Kw::On)) {
                it.onBegin = ++j;
                // The condition lasts until a comma or join word at this level. Parentheses are
                // skipped, so the comma in f(a, b) does not cut it short.
                while (j < fromEnd && !t[j].isOp(',') && !startsJoin(t[j])) {
                    if (t[j].isOp('(')) j = s.match(j);
                    ++j;
                }
                it.onEnd = j;
            }
            items.push_back(it);
            if (j >= fromEnd) break;
            next.connector = j;
            if (t[j].isOp(',')) {
                next.comma = true;
                ++j;
            } else if (startsJoin(t[j])) {
                // A bare JOIN is an inner join. Only for these two words may the ON condition
                // later move into WHERE.
                next.innerJoin = t[j].is(Kw::Join) || t[j].is(Kw::Inner);
                next.otherJoin = !next.innerJoin;
                while (j < fromEnd && !t[j].is(Kw::Join)) ++j;
                ++j;
            } else {
                return t;
            }
        }
    }

    std::size_t found = npos;
    // Aliases are tried first because the target may be one: in UPDATE a SET ... FROM t a, the a
    // stands for t. Table names are compared only when no alias fits.
    for (std::size_t k = 0; k < items.size() && found == npos; ++k)
        if (items[k].aliasIdx != npos && equalsFolded(t[items[k].aliasIdx].name, target)) found = k;
    for (std::size_t k = 0; k < items.size() && found == npos; ++k)
        if (items[k].tableIdx != npos && equalsFolded(t[items[k].tableIdx].name, target)) found = k;

    const Token table = found != npos ? t[items[found].tableIdx] : t[1];
    // The real table is written as the target and the alias put after it, so UPDATE a ... FROM t a
    // starts as UPDATE t AS a. An alias that equals the table name adds nothing and is dropped.
    const bool hasAlias = found != npos && items[found].aliasIdx != npos &&
                          !equalsFolded(t[items[found].aliasIdx].name, table.name);
    const std::string_view alias = hasAlias ? t[items[found].aliasIdx].name : std::string_view();

    std::vector<Token> o;
    o.reserve(n + 8);
    o.push_back(t[0]);
    o.push_back(table);
    if (hasAlias) {
        o.push_back(keywordToken(Kw::As, "AS"));
        o.push_back(t[items[found].aliasIdx]);
    }
    o.push_back(t[set]);
    // True at the start of an assignment, the one place where a qualifier is removed. SET a.x =
    // a.y + 1 becomes SET x = a.y + 1; on the right the qualifier stays, since it may be needed to
    // tell two tables apart.
    bool itemStart = true;
    for (std::size_t j = set + 1; j < setEnd; ++j) {
        if (itemStart && j + 2 < setEnd && isPlainName(t[j]) && t[j + 1].isOp('.') &&
            t[j + 2].isName() &&
            (equalsFolded(t[j].name, target) || equalsFolded(t[j].name, table.name) ||
             (hasAlias && equalsFolded(t[j].name, alias)))) {
            Token c = t[j + 2];
            // The name used to follow a dot and now follows SET or a comma, so it has to be marked
            // as separated.
            c.spaceBefore = true;
            o.push_back(c);
            j += 2;
            itemStart = false;
            continue;
        }
        if (t[j].isOp('(')) {
            // The group is copied whole; otherwise a comma inside a call or subquery would pass
            // for the start of the next assignment.
            const std::size_t m = s.match(j);
            o.insert(o.end(), t.begin() + static_cast<std::ptrdiff_t>(j),
                     t.begin() + static_cast<std::ptrdiff_t>(m + 1));
            j = m;
            itemStart = false;
            continue;
        }
        itemStart = t[j].isOp(',');
        o.push_back(t[j]);
    }

    std::vector<std::pair<std::size_t, std::size_t>> fromParts, conditions;
    if (from != npos) {
        if (found == npos) {
            // The target is not in the list, so the list is kept as it is.
            fromParts.emplace_back(from + 1, fromEnd);
        } else if (found == 0) {
            // The target opens the list, so the second table becomes its head and loses its join
            // word. FROM t INNER JOIN x ON t.k = x.k WHERE x.a > 0 ends up as FROM x WHERE (t.k =
            // x.k) AND (x.a > 0). If the target stands alone, no part is added and FROM
            // disappears.
            if (items.size() > 1) {
                const Item& second = items[1];
                if (second.comma) {
                    fromParts.emplace_back(second.begin, fromEnd);
                } else if (second.innerJoin) {
                    fromParts.emplace_back(second.begin, second.end);
                    if (second.onEnd != npos) {
                        fromParts.emplace_back(second.onEnd, fromEnd);
                        conditions.emplace_back(second.onBegin, second.onEnd);
                    } else {
                        fromParts.emplace_back(second.end, fromEnd);
                    }
                } else {
                    // An outer join keeps rows without a partner, and its condition moved into
                    // WHERE would drop them, so the statement is refused.
                    unsupported("UPDATE ... FROM with an outer join of the target table");
                }
            }
        } else {
            // A target further down goes together with the comma or join word before it: x JOIN t
            // ON t.k = x.k JOIN y ON y.k = x.k leaves x JOIN y ON y.k = x.k, and the first
            // condition moves to WHERE.
            const Item& it = items[found];
            if (it.comma) {
                fromParts.emplace_back(from + 1, it.connector);
                fromParts.emplace_back(it.end, fromEnd);
            } else if (it.innerJoin) {
                fromParts.emplace_back(from + 1, it.connector);
                if (it.onEnd != npos) {
                    fromParts.emplace_back(it.onEnd, fromEnd);
                    conditions.emplace_back(it.onBegin, it.onEnd);
                } else {
                    fromParts.emplace_back(it.end, fromEnd);
                }
            } else {
                unsupported("UPDATE ... FROM with an outer join of the target table");
            }
        }
    }
    if (!fromParts.empty()) {
        o.push_back(t[from]);
        for (auto [b, e] : fromParts)
            o.insert(o.end(), t.begin() + static_cast<std::ptrdiff_t>(b),
                     t.begin() + static_cast<std::ptrdiff_t>(e));
    }
    if (where != npos) conditions.emplace_back(where + 1, n);
    if (!conditions.empty()) {
        o.push_back(keywordToken(Kw::Where, "WHERE"));
        // AND binds tighter than OR, so a WHERE such as a = 1 OR b = 2 would change its meaning
        // when joined bare to the ON condition. A single condition needs no parentheses.
        const bool wrap = conditions.size() > 1;
        for (std::size_t k = 0; k < conditions.size(); ++k) {
            if (k) o.push_back(keywordToken(Kw::And, "AND"));
            if (wrap) o.push_back(opToken("("));
            o.insert(o.end(), t.begin() + static_cast<std::ptrdiff_t>(conditions[k].first),
                     t.begin() + static_cast<std::ptrdiff_t>(conditions[k].second));
            if (wrap) o.push_back(opToken(")"));
        }
    }
    return o;
}

// INSERT [INTO] t(cols)(SELECT ...): the parentheses around the SELECT go, INTO is added.
void rewriteInsert(std::vector<Token>& t) {
    if (t.size() < 2) return;
    // This shifts the tokens after it, which is why the count is taken only afterwards. From here
    // on the table name starts at index 2 either way.
    if (!t[1].is(Kw::Into)) t.insert(t.begin() + 1, keywordToken(Kw::Into, "INTO"));
    const std::size_t n = t.size();
    std::size_t j = 2;
    if (j < n && t[j].isName()) {
        ++j;
        while (j + 1 < n && t[j].isOp('.') && t[j + 1].isName()) j += 2;
    }
    // Returns the index of the parenthesis that closes the one at open, or npos if it is never
    // closed.
    auto closing = [&](std::size_t open) {
        int depth = 0;
        for (std::size_t k = open; k < n; ++k) {
            if (t[k].isOp('(')) ++depth;
            if (t[k].isOp(')') && --depth == 0) return k;
        }
        return npos;
    };
    // A parenthesis that does not start with SELECT is the column list and is stepped over.
    if (j + 1 < n && t[j].isOp('(') && !t[j + 1].is(Kw::Select)) {
        const std::size_t m = closing(j);
        if (m == npos) return;  // reported when the statement is written
        j = m + 1;
    }
    // The pair is removed only when it closes at the very last token, so (SELECT ...) UNION ...
    // keeps its parentheses. INSERT t (a)(SELECT 1) becomes INSERT INTO t (a) SELECT 1.
    if (j + 1 < n && t[j].isOp('(') && t[j + 1].is(Kw::Select) && closing(j) == n - 1) {
        t.pop_back();
        t.erase(t.begin() + static_cast<std::ptrdiff_t>(j));
    }
}

// DELETE t WHERE ...: FROM is optional in the server dialect.
std::vector<Token> rewriteDelete(const std::vector<Token>& t) {
    const std::size_t n = t.size();
    if (n >= 2 && t[1].is(Kw::From)) {
        const Structure s = analyse(t);
        // Only this level is searched, so a FROM in a subquery of the WHERE clause is fine, while
        // a second FROM list for the DELETE itself is refused.
        if (findTopLevel(t, s, Kw::From, 2, n) != npos) unsupported("DELETE ... FROM ... FROM");
        return t;
    }
    if (n >= 2 && isPlainName(t[1])) {
        if (n > 2 && t[2].is(Kw::From)) unsupported("DELETE t FROM ...");
        std::vector<Token> o(t);
        o.insert(o.begin() + 1, keywordToken(Kw::From, "FROM"));
        return o;
    }
    return t;
}

}  // namespace korvell::db::rules
