# The two everyday commands; CMake does the work.
BUILD ?= build
RELEASE ?= build-release
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

.PHONY: run test build clean

run:
	@cmake -S . -B $(RELEASE) -DCMAKE_BUILD_TYPE=Release -DQUORVALE_TESTS=OFF >/dev/null
	@cmake --build $(RELEASE) --target quorvale -j $(JOBS)
	@./$(RELEASE)/quorvale

build:
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD) $(RELEASE)
