# The two commands a user needs: `make run` and `make test`. Each installs
# what is missing with apt-get (through sudo when not root), builds, and
# does its job.

BUILD ?= build
JOBS ?= $(shell nproc)
# What building, testing and running need on Debian.
PACKAGES := cmake g++ make pkg-config libsdl2-dev libpng-dev libgtest-dev \
            xvfb xdotool imagemagick x11-utils

SUDO := $(if $(filter 0,$(shell id -u)),,sudo)

.PHONY: all deps build run test clean

all: build

deps:
	@missing=$$(for p in $(PACKAGES); do dpkg-query -W -f='$${Status}\n' $$p 2>/dev/null | grep -q '^install ok installed' || echo $$p; done); \
	if [ -n "$$missing" ]; then \
	  echo "Installing:" $$missing; \
	  $(SUDO) apt-get update -qq && DEBIAN_FRONTEND=noninteractive $(SUDO) apt-get install -y -qq $$missing; \
	fi

build: deps
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

# The program runs in build/run, which holds the small font and, unless one
# is there already, a config.cfg with the default cyan desktop.
run: build
	mkdir -p $(BUILD)/run
	cp $(BUILD)/LITT.CHR $(BUILD)/run/LITT.CHR
	[ -e $(BUILD)/run/config.cfg ] || printf '3\r\n' > $(BUILD)/run/config.cfg
	cd $(BUILD)/run && ../rovos

test: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

clean:
	rm -rf $(BUILD)
