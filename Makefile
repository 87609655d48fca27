# The two commands a newcomer needs: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
FUZZ_BUILD ?= build-fuzz
PACKAGE_BUILD ?= build-package
RELEASE_BUILD ?= build-release
CLANG_BUILD ?= build-clang
CMAKE_FLAGS ?= -G Ninja -DQUORVANE_WERROR=ON
PREFIX     ?= /usr/local
DESTDIR    ?=

.PHONY: all build run install uninstall package test test-release test-clang bench fuzz clean format format-check

all: build

# The program alone: no test framework is needed or built.
build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD) --target quorvane

# Starts the program where the shipped data file is.
run: build
	cd data && ../$(BUILD)/quorvane

# The program, its tables, manual page, completion and documents under PREFIX
# (staged under DESTDIR when given). Built and staged in $(BUILD) as the clone's
# owner, then copied by whoever runs it: `sudo make install` leaves no file of
# root's in the clone. `make uninstall` with the same PREFIX and DESTDIR removes
# every file it put there and the folders it made, when empty.
install:
	dist/install.sh install "$(CURDIR)" "$(BUILD)" "$(PREFIX)" "$(DESTDIR)" $(CMAKE_FLAGS)
uninstall:
	dist/install.sh uninstall "$(PREFIX)" "$(DESTDIR)"

# A Debian package of the same files under /usr, in $(PACKAGE_BUILD).
# The install tests build their package with the same script; it prints the .deb.
package:
	tests/install/build_package.sh $(CURDIR) $(PACKAGE_BUILD) $(CMAKE_FLAGS)

# Every test, then every test once more under the address and
# undefined-behaviour sanitizers: the unit tests, and the end-to-end tests
# against the sanitized program, so the terminal paths are checked too.
test:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS) -DBUILD_TESTING=ON
	cmake --build $(BUILD)
	ctest --test-dir $(BUILD) --output-on-failure -j2
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DBUILD_TESTING=ON -DQUORVANE_SANITIZE=ON
	cmake --build $(ASAN_BUILD)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j2

# The rest of the build matrix that .ci/run runs after make test: every test again
# on a Release build (g++ at -O3, whose warnings differ), and the program and the
# unit tests built and run with clang; warnings are errors in both.
# (Not make install's test there: it builds a copy of the clone with the Makefile's
# own settings, the same whatever this build is, and make test has run it.)
test-release:
	cmake -S . -B $(RELEASE_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=ON
	cmake --build $(RELEASE_BUILD)
	ctest --test-dir $(RELEASE_BUILD) --output-on-failure -j2 -E '^install[.]make_install_uninstall$$'
test-clang:
	cmake -S . -B $(CLANG_BUILD) $(CMAKE_FLAGS) -DCMAKE_CXX_COMPILER=clang++ -DBUILD_TESTING=ON
	cmake --build $(CLANG_BUILD) --target quorvane quorvane_unit_tests
	ctest --test-dir $(CLANG_BUILD) --output-on-failure -j2 -L unit

bench:
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BENCH=ON
	cmake --build $(BENCH_BUILD) --target quorvane_bench quorvane_server_bench quorvane
	$(BENCH_BUILD)/quorvane_bench --data data/quorvane.dat
	$(BENCH_BUILD)/quorvane_server_bench $(BENCH_BUILD)/quorvane data/quorvane.dat
	$(BENCH_BUILD)/quorvane_server_bench $(BENCH_BUILD)/quorvane data/quorvane.dat --server-cpus 0,1
	bench/whole_process.sh $(BENCH_BUILD)/quorvane data/quorvane.dat
	BASELINE_DIR=$(CURDIR)/$(BENCH_BUILD)/baseline bench/compare_baseline.sh $(BENCH_BUILD)/quorvane data/quorvane.dat
	HARDENING_DIR=$(CURDIR)/$(BENCH_BUILD)/hardening CMAKE_ARGS="$(CMAKE_FLAGS)" bench/compare_hardening.sh data/quorvane.dat

# libFuzzer (needs clang) on the data-file reader, the typed number reader, the
# option conversion and the command line, each for FUZZ_SECONDS under the address
# and undefined-behaviour sanitizers; fails on any finding.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS = load_tables_fuzz typed_number_fuzz option_text_fuzz command_line_fuzz
fuzz:
	CXX=clang++ cmake -S . -B $(FUZZ_BUILD) $(CMAKE_FLAGS) -DQUORVANE_FUZZ=ON
	cmake --build $(FUZZ_BUILD) --target $(FUZZ_TARGETS)
	fuzz/run.sh $(FUZZ_BUILD) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# Every C++ file in the layout of .clang-format; format-check fails on any difference.
FORMAT_FILES = $(shell git ls-files '*.cpp' '*.hpp')
format:
	@clang-format -i $(FORMAT_FILES)
format-check:
	@clang-format --dry-run -Werror $(FORMAT_FILES) && echo "clang-format: every file is formatted"

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD) $(FUZZ_BUILD) $(PACKAGE_BUILD) $(RELEASE_BUILD) $(CLANG_BUILD)
