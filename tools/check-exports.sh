#!/usr/bin/env bash
# Fails unless a built binary exports exactly the entry points its format needs and nothing else,
# so two of our binaries (or ours and another product's) loaded into one host never share a symbol.
#   tools/check-exports.sh <binary> [<linker version script>]
# The entry points are the names in the version script's "global:" section; with no such names, or
# no script, the binary must export nothing. Unique global symbols, which the dynamic loader shares
# across the whole process whatever the library, fail the check too.
set -euo pipefail

binary="$1"
map="${2:-}"

expected=()
if [ -n "$map" ]; then
    # The names between "global:" and "local:", one per "name;".
    mapfile -t expected < <(sed -e 's#/\*.*\*/##g' "$map" | tr -d ' \t' |
        sed -n '/^global:/,/^local:/{/^global:/d;/^local:/d;s/;$//;/./p}' | sort -u)
fi

symbols="$(nm -D --defined-only "$binary")"
failed=0

unique="$(awk '$2 == "u" { print $3 }' <<<"$symbols")"
if [ -n "$unique" ]; then
    echo "$binary: unique global symbols:" >&2
    sed 's/^/    /' <<<"$unique" >&2
    failed=1
fi

exported="$(awk 'NF >= 3 { print $3 }' <<<"$symbols" | sed 's/@.*//' | sort -u)"
unexpected="$(comm -23 <(printf '%s\n' "$exported" | sed '/^$/d') <(printf '%s\n' "${expected[@]}" | sed '/^$/d'))"
missing="$(comm -13 <(printf '%s\n' "$exported" | sed '/^$/d') <(printf '%s\n' "${expected[@]}" | sed '/^$/d'))"

if [ -n "$unexpected" ]; then
    echo "$binary: exports $(wc -l <<<"$unexpected") symbol(s) beyond its entry points:" >&2
    head -n 20 <<<"$unexpected" | sed 's/^/    /' >&2
    failed=1
fi
if [ -n "$missing" ]; then
    echo "$binary: entry points not exported:" >&2
    sed 's/^/    /' <<<"$missing" >&2
    failed=1
fi

[ "$failed" -eq 0 ] && echo "$binary: exports ${expected[*]:-nothing} and nothing else"
exit "$failed"
