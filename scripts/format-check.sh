#!/bin/sh
# The C++ files that do not follow .clang-format, one a line, with the count of changes the
# formatter would make; exit 1 if any. Changes nothing (`make format` applies the formatting).
cd "$(dirname "$0")/.." || exit 2
command -v clang-format >/dev/null || { echo "clang-format is not installed" >&2; exit 2; }
status=0
for file in $(git ls-files '*.cpp' '*.h'); do
    changes=$(clang-format --dry-run "$file" 2>&1 | grep -c 'warning:')
    if [ "$changes" -gt 0 ]; then
        echo "$file: $changes"
        status=1
    fi
done
exit $status
