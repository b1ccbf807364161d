#!/bin/sh
# The screen layers (table/, bonus/, shell/) reach each other only through core/: none of them
# includes another's headers. Prints each include that breaks the rule; exit 1 if any does.
cd "$(dirname "$0")/.." || exit 2
status=0
for layer in table bonus shell; do
    [ -d "$layer" ] || continue
    for other in table bonus shell; do
        [ "$other" = "$layer" ] && continue
        if grep -rn "#include \"$other/" "$layer"; then
            echo "$layer/ includes $other/: move what both need into core/" >&2
            status=1
        fi
    done
done
exit $status
