#pragma once

// What the program expects of the machine it runs on, named once.
namespace sys {

// The image name of the database server's guardian process.
inline constexpr char FirebirdGuardianName[] = "fbguard";
// The script beside the program that installs the database server.
inline constexpr char FirebirdInstallerName[] = "instalar-firebird.sh";

} // namespace sys
