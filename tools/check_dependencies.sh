#!/usr/bin/env bash
# Fails when the project needs a Debian package that tools/setup.sh does not list, so
# that a fresh machine gets every package through the set-up alone. It checks:
#   - the package owning every header the sources include with <...>, resolved in the
#     compiler's search folders and then in the folders directly under /usr/include;
#   - the package owning every system library the configured builds link
#     (their build.ninja), when build folders are given;
#   - the files the sanitizers need at run time: clang's runtime libraries, the
#     symbolizer their reports use and the debug symbols of the program loader.
# A package passes when tools/setup.sh lists it or when it comes with a listed
# compiler (g++ or clang and what they depend on); a versioned shared library may
# also belong to a direct dependency of a listed package (the library a -dev
# package installs). Reads only the dpkg database: no network, a few seconds.
#
#   tools/check_dependencies.sh [--sources <folder>] [<configured build folder>...]
#
# --sources: check the sources under this folder instead of the repository's.
set -euo pipefail

repository=$(cd "$(dirname "$0")/.." && pwd)
readonly ARCH_TRIPLET=x86_64-linux-gnu
readonly COMPILER_PACKAGES=(g++ clang)
readonly SANITIZER_RUNTIMES=(asan asan_static asan_cxx ubsan_standalone ubsan_standalone_cxx
    tsan tsan_cxx fuzzer fuzzer_no_main)
readonly LIBRARY_FOLDERS=("/usr/lib/$ARCH_TRIPLET" "/lib/$ARCH_TRIPLET" /usr/lib /lib)

source_folders=("$repository/src" "$repository/include" "$repository/tests"
    "$repository/bench" "$repository/fuzz" "$repository/tools")
excluded_folder="$repository/tests/data"
build_folders=()
while [ $# -gt 0 ]; do
    case "$1" in
        --sources)
            source_folders=("$(realpath "$2")")
            excluded_folder=
            shift 2
            ;;
        *)
            build_folders+=("$1")
            shift
            ;;
    esac
done

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

fail() {
    echo "check_dependencies: $*" >&2
    failures=$((failures + 1))
}

# --- what is allowed --------------------------------------------------------------

bash "$repository/tools/setup.sh" --list | sort -u >"$work/listed"

# Package, then its Pre-Depends and Depends, of every installed package; alternatives
# and virtual packages resolve to whichever is installed.
dpkg-query -W -f='${db:Status-Abbrev}\t${Package}\t${Provides}\t${Pre-Depends}, ${Depends}\n' |
    awk -F'\t' '$1 ~ /^ii/' | cut -f2- >"$work/installed"

# closure <roots file> <depth, 0 for unlimited>: the installed packages the roots
# depend on, the roots included.
closure() {
    awk -F'\t' -v roots="$1" -v depth="$2" '
        function clean(name) { sub(/^ +/, "", name); sub(/[ (:].*$/, "", name); return name }
        FNR == NR { root[$1] = 1; next }
        {
            installed[$1] = 1; deps[$1] = $3
            n = split($2, provided, ",")
            for (i = 1; i <= n; i++) provider[clean(provided[i])] = $1
        }
        END {
            for (r in root) if (r in installed) { seen[r] = 1; queue[++tail] = r; level[r] = 0 }
            for (head = 1; head <= tail; head++) {
                p = queue[head]
                if (depth > 0 && level[p] >= depth) continue
                n = split(deps[p], items, ",")
                for (i = 1; i <= n; i++) {
                    m = split(items[i], choices, "|")
                    for (j = 1; j <= m; j++) {
                        c = clean(choices[j])
                        if (!(c in installed) && (c in provider)) c = provider[c]
                        if (c in installed) {
                            if (!(c in seen)) { seen[c] = 1; queue[++tail] = c; level[c] = level[p] + 1 }
                            break
                        }
                    }
                }
            }
            for (p in seen) print p
        }' "$1" "$work/installed" | sort -u
}

printf '%s\n' "${COMPILER_PACKAGES[@]}" >"$work/compilers"
{
    cat "$work/listed"
    closure "$work/compilers" 0
} | sort -u >"$work/allowed"
closure "$work/listed" 1 >"$work/direct_dependencies"

# Every installed file with its package ("path<TAB>package"), from dpkg's file lists.
awk '{
        package = FILENAME; sub(/.*\//, "", package); sub(/\.list$/, "", package); sub(/:.*/, "", package)
        print $0 "\t" package
    }' /var/lib/dpkg/info/*.list >"$work/owners"

# with_owners: reads "kind<TAB>name<TAB>path" lines and adds a column: the package that
# installed the file (empty when none did), trying the merged-/usr spellings of the
# path and of its target.
with_owners() {
    local lines
    lines=$(cat)
    [ -n "$lines" ] || return 0
    paste <(cut -f1-3 <<<"$lines") <(cut -f3 <<<"$lines" | xargs -d '\n' realpath -m) | awk -F'\t' '
        function spellings(path) {
            n = 0
            list[++n] = path; list[++n] = "/usr" path
            if (substr(path, 1, 5) == "/usr/") list[++n] = substr(path, 5)
            return n
        }
        FNR == NR { owner[$1] = $2; next }
        {
            package = ""
            for (k = 3; k <= 4 && package == ""; k++) {
                n = spellings($k)
                for (i = 1; i <= n; i++) if (list[i] in owner) { package = owner[list[i]]; break }
            }
            print $1 "\t" $2 "\t" $3 "\t" package
        }' "$work/owners" -
}

declare -A allowed listed direct_dependency
while read -r package; do allowed[$package]=1; done <"$work/allowed"
while read -r package; do listed[$package]=1; done <"$work/listed"
while read -r package; do direct_dependency[$package]=1; done <"$work/direct_dependencies"

# --- headers ----------------------------------------------------------------------

search_folders=()
while read -r folder; do
    search_folders+=("$(realpath -m "$folder")")
done < <(clang++ -x c++ -E -v /dev/null -o /dev/null 2>&1 |
    sed -n '/#include <...> search starts here:/,/End of search list./p' | sed '1d;$d')
for folder in /usr/include/*/; do
    search_folders+=("${folder%/}")
done

find "${source_folders[@]}" -type f \
    \( -name '*.cpp' -o -name '*.h' -o -name '*.hpp' -o -name '*.c' -o -name '*.cc' -o -name '*.inl' \) \
    ${excluded_folder:+-not -path "$excluded_folder/*"} -print0 |
    xargs -0 -r grep -hE '^[[:space:]]*#[[:space:]]*include[[:space:]]*<[^>]+>' |
    sed -E 's/.*<([^>]+)>.*/\1/' | sort -u >"$work/includes"

while read -r header; do
    found=
    for folder in "${search_folders[@]}"; do
        if [ -f "$folder/$header" ]; then
            found=$folder/$header
            break
        fi
    done
    if [ -z "$found" ]; then
        fail "<$header> is included but no installed package has it"
    else
        printf '<%s>\t%s\n' "$header" "$found"
    fi
done <"$work/includes" >"$work/header_files"

# --- linked libraries ---------------------------------------------------------------

# library_file <-lname>: the file the linker takes for it (shared before static).
library_file() {
    local name=${1#-l} folder extension
    for folder in "${LIBRARY_FOLDERS[@]}"; do
        for extension in so a; do
            if [ -e "$folder/lib$name.$extension" ]; then
                echo "$folder/lib$name.$extension"
                return
            fi
        done
    done
}

ninja_files=()
for build in "${build_folders[@]}"; do
    if [ -f "$build/build.ninja" ]; then
        ninja_files+=("$build/build.ninja")
    else
        fail "$build is not a configured build folder (no build.ninja)"
    fi
done
if [ ${#ninja_files[@]} -gt 0 ]; then
    grep -hE '^[[:space:]]*LINK_LIBRARIES = ' "${ninja_files[@]}" | tr ' ' '\n' |
        grep -E '^(/usr/|/lib|-l)' || true
fi | sort -u >"$work/libraries"

while read -r library; do
    file=$library
    if [[ "$library" == -l* ]]; then
        file=$(library_file "$library")
        if [ -z "$file" ]; then
            fail "$library is linked but no installed package has it"
            continue
        fi
    fi
    printf '%s\t%s\n' "$library" "$file"
done <"$work/libraries" >"$work/library_files"

# --- the sanitizers' run-time files --------------------------------------------------

{
    resource_folder=$(clang -print-resource-dir)
    for runtime in "${SANITIZER_RUNTIMES[@]}"; do
        printf "clang's %s runtime\t%s\n" "$runtime" \
            "$resource_folder/lib/linux/libclang_rt.$runtime-x86_64.a"
    done
    # The sanitizers' runtime looks the symbolizer up by this versioned name.
    printf "the sanitizers' symbolizer\t/usr/bin/llvm-symbolizer-%s\n" \
        "$(clang -dumpversion | cut -d. -f1)"
    # Leak reports from the loader are matched by function name, which needs its symbols.
    build_id=$(readelf -n "$(realpath /lib64/ld-linux-x86-64.so.2)" | awk '/Build ID:/ { print $3 }')
    printf "the loader's debug symbols\t/usr/lib/debug/.build-id/%s/%s.debug\n" \
        "${build_id:0:2}" "${build_id:2}"
} >"$work/runtime_files"

# --- the verdicts ---------------------------------------------------------------------

# One pass over the file lists for all three kinds: the owners file is large.
{
    sed 's/^/header\t/' "$work/header_files"
    sed 's/^/library\t/' "$work/library_files"
    sed 's/^/runtime\t/' "$work/runtime_files"
} | with_owners >"$work/verdicts"

while IFS=$'\t' read -r kind name path package; do
    case "$kind" in
        runtime)
            if [ ! -e "$path" ]; then
                fail "$name ($path) is missing"
            elif [ -z "$package" ] || [ -z "${listed[$package]:-}" ]; then
                fail "$name ($path) belongs to ${package:-no package}, which tools/setup.sh does not list"
            fi
            ;;
        *)
            if [ -z "$package" ]; then
                fail "$name ($path) belongs to no package"
            elif [ -n "${allowed[$package]:-}" ]; then
                :
            elif [ "$kind" = library ] && [[ "$path" =~ \.so\.[0-9] ]] &&
                [ -n "${direct_dependency[$package]:-}" ]; then
                :
            else
                fail "$name ($path) belongs to $package, which tools/setup.sh does not list"
            fi
            ;;
    esac
done <"$work/verdicts"

if [ "$failures" -gt 0 ]; then
    echo "check_dependencies: $failures problem(s); add the packages to tools/setup.sh" >&2
    exit 1
fi
echo "check_dependencies: $(wc -l <"$work/includes") headers, $(wc -l <"$work/libraries") libraries and the sanitizers' files come from listed packages"
