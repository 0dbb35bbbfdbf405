# The two commands a fresh machine needs: `make run` and `make test`.
.PHONY: run test build deps screenshot bench package install clean

deps:
	scripts/install-deps.sh

build: deps
	scripts/build.sh

run: build
	build/bin/quillstow

test: deps
	scripts/test.sh

screenshot: build
	scripts/screenshot.sh

bench: deps
	scripts/bench.sh

package: deps
	BUILD_DIR=build-package BUILD_TYPE=Release scripts/build.sh -DQUILLSTOW_BENCH=OFF
	cmake --build build-package --target package

clean:
	rm -rf build build-*
