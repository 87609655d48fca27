# The two commands a newcomer needs: `make run` and `make test`.
BUILD      ?= build
ASAN_BUILD ?= build-asan
BENCH_BUILD ?= build-bench
CMAKE_FLAGS ?= -G Ninja -DQUORVANE_WERROR=ON

.PHONY: all build run test bench clean

all: build

build:
	cmake -S . -B $(BUILD) $(CMAKE_FLAGS)
	cmake --build $(BUILD)

# Starts the program where the shipped data file is.
run: build
	cd data && ../$(BUILD)/quorvane

# Every test, then the unit tests once more under the address and
# undefined-behaviour sanitizers.
test: build
	ctest --test-dir $(BUILD) --output-on-failure -j2
	cmake -S . -B $(ASAN_BUILD) $(CMAKE_FLAGS) -DQUORVANE_SANITIZE=ON
	cmake --build $(ASAN_BUILD) --target quorvane_unit_tests
	ctest --test-dir $(ASAN_BUILD) -L unit --output-on-failure -j2

bench:
	cmake -S . -B $(BENCH_BUILD) $(CMAKE_FLAGS) -DCMAKE_BUILD_TYPE=Release -DQUORVANE_BENCH=ON
	cmake --build $(BENCH_BUILD) --target quorvane_bench quorvane
	$(BENCH_BUILD)/quorvane_bench --data data/quorvane.dat
	bench/whole_process.sh $(BENCH_BUILD)/quorvane data/quorvane.dat

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(BENCH_BUILD)
