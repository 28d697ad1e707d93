# Hardening for every target that links hanoi_flags, in every build and not
# only in the package, as Debian's own packages are built:
#
#   - executables position-independent, so that they load at a random address;
#   - stack canaries in every function with a local array or a local whose
#     address is taken;
#   - the C library's checked string, memory and printf calls where the
#     compiler optimises, since only then does it know the sizes to check;
#   - on ELF, relocations resolved at start and then made read-only.
#
# None of these touches the floating-point code, so the tones stay bit-exact.

include(CheckPIESupported)
# Lets POSITION_INDEPENDENT_CODE link executables with -pie, not only compile them with -fPIE.
check_pie_supported(LANGUAGES CXX)
set_property(TARGET hanoi_flags PROPERTY INTERFACE_POSITION_INDEPENDENT_CODE ON)

# On the link line too: where the C library has no stack protector of its own
# (mingw-w64), the compiler then links its libssp.
target_compile_options(hanoi_flags INTERFACE -fstack-protector-strong)
target_link_options(hanoi_flags INTERFACE -fstack-protector-strong)

# Undefined first, since a compiler that defines it by default (Ubuntu's GCC)
# would otherwise warn of a redefinition. glibc warns of fortification without
# optimisation, so Debug builds go without it; HANOI_FORTIFIED says which do.
set(HANOI_FORTIFIED "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
target_compile_options(hanoi_flags INTERFACE
  "$<${HANOI_FORTIFIED}:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")

if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
  target_link_options(hanoi_flags INTERFACE LINKER:-z,relro,-z,now)
endif()
