// The application's world matrix, asked with "Request_Application_GetMatrix":
// it maps the game's logical space onto the window.
#pragma once

#include "core/maths/matrix4.h"

// The identity when nothing answers or the answer is not sixteen numbers.
zR_Matrix4 GetApplicationMatrix();
