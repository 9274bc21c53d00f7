#pragma once

// The program's named pages, registered with the router: "/ipset", "/netcardinfo", "/networktestpage",
// "/searchpage" and "/todoedit" ("/tab" is the window's main page itself).
void registerRoutes();
