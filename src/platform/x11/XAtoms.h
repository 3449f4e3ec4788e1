#pragma once
// The atoms the window services speak in, interned together in one round trip.

#include <xcb/xcb.h>

struct XAtoms {
  xcb_atom_t wmState = XCB_ATOM_NONE;
  xcb_atom_t wmChangeState = XCB_ATOM_NONE;
  xcb_atom_t utf8String = XCB_ATOM_NONE;
  xcb_atom_t compoundText = XCB_ATOM_NONE;
  xcb_atom_t netWmName = XCB_ATOM_NONE;
  xcb_atom_t netWmPid = XCB_ATOM_NONE;
  xcb_atom_t netClientList = XCB_ATOM_NONE;
  xcb_atom_t netActiveWindow = XCB_ATOM_NONE;
  xcb_atom_t netFrameExtents = XCB_ATOM_NONE;
  xcb_atom_t netMoveResizeWindow = XCB_ATOM_NONE;
  xcb_atom_t netSupported = XCB_ATOM_NONE;
  xcb_atom_t netSupportingWmCheck = XCB_ATOM_NONE;
  xcb_atom_t netWmState = XCB_ATOM_NONE;
  xcb_atom_t netWmStateMaximizedVert = XCB_ATOM_NONE;
  xcb_atom_t netWmStateMaximizedHorz = XCB_ATOM_NONE;
  xcb_atom_t netRequestFrameExtents = XCB_ATOM_NONE;
  xcb_atom_t netWorkarea = XCB_ATOM_NONE;
  xcb_atom_t netCurrentDesktop = XCB_ATOM_NONE;
  xcb_atom_t netWmAllowedActions = XCB_ATOM_NONE;
  xcb_atom_t netWmActionMinimize = XCB_ATOM_NONE;

  static XAtoms Intern(xcb_connection_t* connection);
};
