#!/usr/bin/env bash
# The platform-free logic must never include <windows.h>: it builds natively and is tested there.
root=$(cd "$(dirname "$0")/.." && pwd)
bad=$(grep -rlniE '#\s*include\s*[<"](windows|winbase|winuser|windef|shlobj|shlwapi|objbase)\.h' \
  "$root/src/base" "$root/src/package" "$root/src/install" "$root/src/uninstall" "$root/src/app/logic" \
  "$root/src/platform/System.h" 2>/dev/null)
if [ -n "$bad" ]; then
  echo "Windows headers in platform-free code:"; echo "$bad"; exit 1
fi
# The base helpers sit below the platform interface: they ask only for the code page.
up=$(grep -rlnE '#\s*include\s*"(platform|package|install|uninstall|app|framework|pages)/' "$root/src/base" 2>/dev/null)
if [ -n "$up" ]; then
  echo "src/base includes a layer above it:"; echo "$up"; exit 1
fi
echo "platform-free layers include no Windows header; src/base includes nothing above it"
