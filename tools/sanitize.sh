# SPDX-License-Identifier: GPL-3.0-or-later
# The sanitizer build and the fuzz runs. Sourced by ./test after tools/common.sh.
#
# ./test --sanitize builds everything with clang, AddressSanitizer and
# UndefinedBehaviorSanitizer into build-sanitize and runs the whole ctest
# suite there, the fuzz targets included. A plain ./test builds only the fuzz
# targets there (same compiler and flags, so a later --sanitize run reuses
# them) and runs each for VOSTREL_FUZZ_SECONDS.

SANITIZE_BUILD_DIR=$VOSTREL_ROOT/build-sanitize
TSAN_BUILD_DIR=$VOSTREL_ROOT/build-tsan
# What runs threads of its own: the engine thread, the engine against the
# real drivers, the window waiting for it, and the soaks of both.
TSAN_TARGETS=(core_tests engine_tests fault_tests soak_tests gui_tests run_tests window_soak_tests)
TSAN_TESTS='^(core\.EngineThread|sqlite\.|postgres\.|mariadb\.|faults\.Db|faults\.Soak|gui\.window$|gui\.runs$|faults\.window_soak$)'

SANITIZE_FLAGS="-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
FUZZ_TARGETS=(param_markers_fuzz base64_fuzz profile_fuzz sql_scanner_fuzz statement_at_caret_fuzz ini_text_fuzz)

configure_sanitize_build() {
    cmake -S "$VOSTREL_ROOT" -B "$SANITIZE_BUILD_DIR" -G Ninja \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS="$SANITIZE_FLAGS" -DCMAKE_CXX_FLAGS="$SANITIZE_FLAGS" \
        -DCMAKE_EXE_LINKER_FLAGS="$SANITIZE_FLAGS" -DCMAKE_SHARED_LINKER_FLAGS="$SANITIZE_FLAGS" \
        -DVOSTREL_BUILD_FUZZ=ON -DVOSTREL_FUZZ_SECONDS="${VOSTREL_FUZZ_SECONDS:-20}" >/dev/null
}

# Every finding stops the program that made it. Leaks inside third-party
# libraries (the ODBC drivers, Qt, fontconfig, D-Bus) are listed in
# tools/lsan.supp; leaks of ours are never suppressed.
export_sanitizer_options() {
    export ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1:check_initialization_order=1
    export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
    export LSAN_OPTIONS=suppressions=$VOSTREL_ROOT/tools/lsan.supp:print_suppressions=0
    # The driver manager loads unixODBC's installer library to read a data
    # source and unloads it again: what its settings cache holds, reachable
    # while it is loaded, then shows as a leak from an unknown module. The
    # tests run with it loaded from the start, so that it stays.
    SANITIZE_TEST_ENV=(env LD_PRELOAD=libodbcinst.so.2)
}

# How many inputs each fuzz target ran, from ctest's log of the last run.
report_fuzz_runs() {
    local log="$SANITIZE_BUILD_DIR/Testing/Temporary/LastTest.log"
    [ -f "$log" ] || return 0
    awk '/^[0-9]+\/[0-9]+ Test: fuzz\./ { name = $3 }
         /stat::number_of_executed_units/ && name != "" { printf "%s: %s inputs\n", name, $2; name = "" }' "$log"
}

run_fuzzers() {
    configure_sanitize_build
    cmake --build "$SANITIZE_BUILD_DIR" --target "${FUZZ_TARGETS[@]}"
    ctest --test-dir "$SANITIZE_BUILD_DIR" -L fuzz --output-on-failure
    report_fuzz_runs
}

# ThreadSanitizer: a build of its own (it cannot be combined with
# AddressSanitizer) of the programs that run threads, and their tests.
# Third-party libraries are not instrumented; their own synchronisation is
# seen where it goes through the C library.
configure_tsan_build() {
    local flags="-fsanitize=thread -fno-omit-frame-pointer"
    cmake -S "$VOSTREL_ROOT" -B "$TSAN_BUILD_DIR" -G Ninja \
        -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
        -DCMAKE_C_FLAGS="$flags" -DCMAKE_CXX_FLAGS="$flags" \
        -DCMAKE_EXE_LINKER_FLAGS="$flags" -DCMAKE_SHARED_LINKER_FLAGS="$flags" \
        -DVOSTREL_WINDOWS_TESTS=OFF >/dev/null
}

run_tsan_tests() {
    configure_tsan_build
    cmake --build "$TSAN_BUILD_DIR" --target "${TSAN_TARGETS[@]}"
    TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1 suppressions=$VOSTREL_ROOT/tools/tsan.supp" \
        ctest --test-dir "$TSAN_BUILD_DIR" -R "$TSAN_TESTS" --output-on-failure "$@"
}
