# Sourced by the scripts that run the sanitized build's programs: the
# sanitizers' options. $1 is the checkout (default: the current folder).
# The suppressions path is quoted, as a checkout's folder may hold spaces.
# intercept_tls_get_addr=0: clang 14's leak checker misreads glibc 2.36's
# dynamic TLS table once enough plugins' TLS is in use and crashes at exit
# ("Tracer caught signal 11"); the static TLS and the stacks are still scanned.
_vozur_root=${1:-$PWD}
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:strict_string_checks=0:intercept_tls_get_addr=0
export LSAN_OPTIONS="suppressions=\"$_vozur_root/scripts/lsan.supp\":print_suppressions=0"
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
unset _vozur_root
