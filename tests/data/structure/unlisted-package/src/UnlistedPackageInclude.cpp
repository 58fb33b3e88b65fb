// A header of a package that tools/setup.sh does not list: the dependency check must
// name the package. It is installed on every set-up machine (libx11-dev depends on it),
// so the check finds it rather than failing to resolve it.
#include <xcb/xcb.h>
#include <vector>
