# The browser build's libraries as scripts/web-deps builds them: SDL2, Bullet and SQLite in one
# make, so that every core has a file to compile from the first to the last (the amalgamation,
# the longest single file, first). Each library is compiled straight from its sources with the
# settings its own build system would pick for emscripten, without running that build system:
# SDL's and SQLite's configure checks cost more than compiling them.
#
# Run in the folder holding the unpacked sources, with
#   SDL BULLET SQLITE   their folders      SYSROOT   where lib/ and include/ go (all relative)
#   CC CXX              emscripten's clang (the one emcc runs)
#   EMCFLAGS EMCXXFLAGS the flags emcc passes it (emcc --cflags), C and C++
#   AR                  emar

.DELETE_ON_ERROR:
.SUFFIXES:

LIB := $(SYSROOT)/lib
INC := $(SYSROOT)/include

all: $(LIB)/libsqlite3.a $(LIB)/libBulletDynamics.a $(LIB)/libBulletCollision.a $(LIB)/libLinearMath.a \
     $(LIB)/libSDL2.a

# --- SQLite ---------------------------------------------------------------------------------
# The amalgamation comes from the source tree's own generator (lemon, tclsh), through its plain
# makefile for Linux instead of configure. The outer make's settings stay out of it.
sqlite/sqlite3.c:
	mkdir -p sqlite
	cd sqlite && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL $(MAKE) -f ../$(SQLITE)/Makefile.linux-gcc \
	  TOP=../$(SQLITE) TCLSH_CMD=tclsh sqlite3.c

# No WAL: its shared memory needs mmap, which the browser's file system only pretends to have;
# the store then keeps SQLite's rollback journal.
sqlite/sqlite3.o: sqlite/sqlite3.c
	$(CC) $(EMCFLAGS) -O2 -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_OMIT_WAL \
	  -DSQLITE_DEFAULT_MEMSTATUS=0 -DSQLITE_DQS=0 -c $< -o $@

$(LIB)/libsqlite3.a: sqlite/sqlite3.o
	@mkdir -p $(@D) $(INC)
	rm -f $@ && $(AR) rcs $@ $^
	cp sqlite/sqlite3.h sqlite/sqlite3ext.h $(INC)/

# --- Bullet ---------------------------------------------------------------------------------
# The three libraries the game links; its own CMake would also build the soft bodies, inverse
# dynamics and Bullet 3. Same definitions as its CMake with our options (no OpenGL 3 demos, no
# soft multibody world), exceptions on so that a throw from a game callback unwinds through it.
BULLET_FLAGS := -O3 -DNDEBUG -fexceptions -DNO_OPENGL3 -DSKIP_SOFT_BODY_MULTI_BODY_DYNAMICS_WORLD \
  -I$(BULLET)/src
bullet_objs = $(patsubst $(BULLET)/src/%.cpp,bullet/%.o,$(shell find $(BULLET)/src/$(1) -name '*.cpp' | sort))

bullet/%.o: $(BULLET)/src/%.cpp
	@mkdir -p $(@D)
	$(CXX) $(EMCXXFLAGS) $(BULLET_FLAGS) -c $< -o $@

$(LIB)/libLinearMath.a: $(call bullet_objs,LinearMath)
$(LIB)/libBulletCollision.a: $(call bullet_objs,BulletCollision)
$(LIB)/libBulletDynamics.a: $(call bullet_objs,BulletDynamics)
$(LIB)/libLinearMath.a $(LIB)/libBulletCollision.a $(LIB)/libBulletDynamics.a:
	@mkdir -p $(@D) $(INC)/bullet
	rm -f $@ && $(AR) rcs $@ $^
	cd $(BULLET)/src && find $(patsubst lib%.a,%,$(@F)) -name '*.h' -exec cp --parents {} "$(CURDIR)/$(INC)/bullet/" \;
	cp $(BULLET)/src/btBulletCollisionCommon.h $(BULLET)/src/btBulletDynamicsCommon.h $(INC)/bullet/

# --- SDL2 -----------------------------------------------------------------------------------
# The platform-independent sources (as SDL's CMake globs them), then the drivers for the browser:
# audio, video, timers, URLs; the subsystems the game does not use (joystick, haptic, sensor,
# power, file system paths, locale, shared objects, the 2D renderer) as their dummies.
# SDL_config.h (written by scripts/web-deps) says which.
SDL_DIRS := atomic audio cpuinfo dynapi events file joystick haptic hidapi libm locale misc power \
  render render/* sensor stdlib thread timer video video/yuv2rgb \
  audio/emscripten audio/dummy audio/disk video/emscripten timer/unix thread/generic misc/emscripten \
  joystick/dummy haptic/dummy sensor/dummy filesystem/dummy locale/dummy loadso/dummy
SDL_SRCS := $(wildcard $(SDL)/src/*.c $(addprefix $(SDL)/src/,$(addsuffix /*.c,$(SDL_DIRS))))
SDL_OBJS := $(patsubst $(SDL)/src/%.c,sdl/%.o,$(sort $(SDL_SRCS)))
# Release flags as SDL's CMake sets them for clang.
SDL_FLAGS := -O3 -DNDEBUG -fno-strict-aliasing -fvisibility=hidden -I$(SDL)/include -idirafter $(SDL)/src/video/khronos

sdl/%.o: $(SDL)/src/%.c $(SDL)/include/SDL_config.h
	@mkdir -p $(@D)
	$(CC) $(EMCFLAGS) $(SDL_FLAGS) -c $< -o $@

$(LIB)/libSDL2.a: $(SDL_OBJS)
	@mkdir -p $(@D) $(INC)/SDL2
	rm -f $@ && $(AR) rcs $@ $^
	cp $(SDL)/include/SDL_config_emscripten.h $(filter-out $(SDL)/include/SDL_test% $(SDL)/include/SDL_config_%, \
	  $(wildcard $(SDL)/include/*.h)) $(INC)/SDL2/

.PHONY: all
