# The two commands a developer needs: `make run` and `make test`.
# Each installs what is missing, configures, builds and runs.
BUILD ?= build
BUILD_SAN ?= build-san
BUILD_FUZZ ?= build-fuzz
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 30

.PHONY: deps configure build run test unit sanitize fuzz clean

deps:
	@bash scripts/install-deps.sh

$(BUILD)/build.ninja: | deps
	cmake -S . -B $(BUILD) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

build: deps $(BUILD)/build.ninja
	cmake --build $(BUILD) -j $(JOBS)

run: build
	bash scripts/run.sh $(BUILD)

# Unit and end-to-end tests, then the same tests built with AddressSanitizer
# and UndefinedBehaviorSanitizer. The customer road in its sizes and languages,
# the configurable car's road, the road against nginx, and the runs of the
# studio orbit, the configurator panel, the boot organiser, the configuration
# link, the selling points, the drive, the first-run tutorials, sharing, the
# external display and the two paired devices check screens and requests: the sanitizers would add nothing to them but the
# slowest runs of the suite (the orbit's gestures, the panel's lists and the
# share panel's posters run under them in the unit tests), so they run in the
# first pass only.
SANITIZE_SKIP = CustomerRoad|ConfigurableRoad|PlainWebServer|StudioOrbit|ConfiguratorPanel|^BootOrganizer\.|ConfiguratorLink|^SellingPoints\.|^Driving\.|FirstRunTutorials|^Share\.|^ExternalDisplay\.|^TwoDevices\.

test: unit sanitize

unit: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

sanitize: deps
	cmake -S . -B $(BUILD_SAN) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DVORDI_SANITIZE=ON
	cmake --build $(BUILD_SAN) -j $(JOBS)
	cd $(BUILD_SAN) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1 \
	  LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp \
	  ctest --output-on-failure -j $(JOBS) -E '$(SANITIZE_SKIP)'

# Every fuzz target for FUZZ_SECONDS each, built with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer; seeds come from the
# normal build's sample content.
$(BUILD_FUZZ)/build.ninja: | deps
	CC=clang CXX=clang++ cmake -S . -B $(BUILD_FUZZ) -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORDI_FUZZ=ON

fuzz: deps $(BUILD)/build.ninja $(BUILD_FUZZ)/build.ninja
	cmake --build $(BUILD) --target vordi-sample-content -j $(JOBS)
	cmake --build $(BUILD_FUZZ) --target vordi-fuzz -j $(JOBS)
	FUZZ_SECONDS=$(FUZZ_SECONDS) bash scripts/fuzz.sh $(BUILD_FUZZ) $(BUILD)/content/sample

clean:
	rm -rf $(BUILD) $(BUILD_SAN) $(BUILD_FUZZ)
